#include "web_engine_view.h"

#include "guarded_web_page.h"

#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

WebEngineView::WebEngineView(QWidget *parent)
    : WebViewWidget(parent)
{
    // A profile without a storage name is off the record.
    m_profile = new QWebEngineProfile();
    connect(m_profile, &QWebEngineProfile::downloadRequested, this,
            [](QWebEngineDownloadRequest *download) { download->cancel(); });
    m_page = new GuardedWebPage(m_profile, nullptr);
    m_view = new QWebEngineView();
    m_view->setPage(m_page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineView::onLoadingChanged);
}

WebEngineView::~WebEngineView()
{
    // The page goes before its profile, or the engine complains and may crash.
    delete m_view;
    delete m_page;
    delete m_profile;
}

void WebEngineView::setNavigationRule(NavigationRule rule)
{
    m_page->setRule(std::move(rule));
}

void WebEngineView::load(const QUrl &url)
{
    m_page->load(url);
}

void WebEngineView::back()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void WebEngineView::forward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

void WebEngineView::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

bool WebEngineView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

bool WebEngineView::canGoForward() const
{
    return m_page->history()->canGoForward();
}

QUrl WebEngineView::url() const
{
    return m_page->url();
}

void WebEngineView::onLoadingChanged(const QWebEngineLoadingInfo &info)
{
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        // The engine announces a refused navigation as started and then stopped; neither is
        // a page the user sees.
        if (m_page->takeRefused(info.url()))
            return;
        Q_EMIT pageStarted(info.url());
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        Q_EMIT pageFinished(info.url());
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        Q_EMIT loadFailed(info.errorString());
        // The engine's error page is what the view shows now.
        Q_EMIT pageFinished(info.url());
        break;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        break;
    }
}
