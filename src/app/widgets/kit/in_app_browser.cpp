#include "widgets/kit/in_app_browser.h"

#include "services/core/app_settings.h"
#include "services/core/logger_service.h"

namespace {
InAppBrowser::Opener &inAppBrowserOpener()
{
    // The app's wiring installs its own web view page here.
    static InAppBrowser::Opener opener;
    return opener;
}
} // namespace

void InAppBrowser::open(QWidget *context, const QString &title, const QUrl &url)
{
    const Opener &opener = inAppBrowserOpener();
    if (!opener) {
        LoggerService::instance().warning(QStringLiteral("No in-app browser for ") + url.toString(),
                                          QStringLiteral("WEBVIEW"));
        return;
    }
    opener(context, title, url);
}

void InAppBrowser::setOpener(Opener opener)
{
    inAppBrowserOpener() = std::move(opener);
}

QUrl InAppBrowser::associationPage(const QString &path)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    const QString domain = AppSettings::instance().webDomain();
    // The domain may carry a port in development ("host:port").
    url.setAuthority(domain);
    url.setPath(path);
    return url;
}
