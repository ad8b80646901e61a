#pragma once

#include "services/platform/web_view_widget.h"

#include <QSet>
#include <QWebEnginePage>

// A web page that asks its rule before every navigation (first load, links, redirects and
// frames alike) and refuses new windows, permission requests and certificate errors.
class GuardedWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    GuardedWebPage(QWebEngineProfile *profile, QObject *parent);

    void setRule(WebViewWidget::NavigationRule rule) { m_rule = std::move(rule); }
    // Whether the address was refused by the rule; forgets it (each refusal is asked once).
    bool takeRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    WebViewWidget::NavigationRule m_rule;
    QSet<QUrl> m_refused;
};
