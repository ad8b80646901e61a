#include "widgets/kit/in_app_browser.h"

#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "utils/swappable.h"

void InAppBrowser::open(QWidget *context, const QString &title, const QUrl &url)
{
    InAppBrowser *browser = Swappable::find<InAppBrowser>();
    if (!browser) {
        LoggerService::instance().warning(QStringLiteral("No in-app browser for ") + url.toString(),
                                          QStringLiteral("WEBVIEW"));
        return;
    }
    browser->openPage(context, title, url);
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
