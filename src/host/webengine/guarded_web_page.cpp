#include "guarded_web_page.h"

#include <QWebEngineCertificateError>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>

GuardedWebPage::GuardedWebPage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    // Nothing the site asks for is granted: no camera, microphone, location, notifications,
    // screen capture, file system or protocol handlers, and no way past a bad certificate.
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::certificateError, this,
            [](QWebEngineCertificateError error) { error.rejectCertificate(); });
}

bool GuardedWebPage::takeRefused(const QUrl &url)
{
    return m_refused.remove(url);
}

bool GuardedWebPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool)
{
    if (m_rule && m_rule(url))
        return true;
    m_refused.insert(url);
    return false;
}

QWebEnginePage *GuardedWebPage::createWindow(WebWindowType)
{
    // Pop-ups and links that ask for a new window open nowhere.
    return nullptr;
}
