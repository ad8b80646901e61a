#pragma once

#include "services/platform/web_view.h"
#include "services/platform/web_view_widget.h"

#include <QList>
#include <QPointer>
#include <QUrl>

// A browser widget without an engine: it keeps a history of the addresses its rule allowed
// and lets a test play the engine's part (page started, finished, failed).
class FakeWebViewWidget : public WebViewWidget
{
    Q_OBJECT
public:
    explicit FakeWebViewWidget(QWidget *parent = nullptr);

    void setNavigationRule(NavigationRule rule) override { m_rule = std::move(rule); }
    // Asks the rule; an allowed address becomes the current page (started, not finished).
    void load(const QUrl &url) override;
    void back() override;
    void forward() override;
    void reload() override { ++reloads; }
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index + 1 < m_history.size(); }
    QUrl url() const override;

    // A navigation the page itself starts (a link): asked like a load.
    bool navigate(const QUrl &url);
    void finish();
    void fail(const QString &description);

    QList<QUrl> requested; // every address the rule was asked about
    QList<QUrl> loads;     // load() calls
    int reloads = 0;

private:
    NavigationRule m_rule;
    QList<QUrl> m_history;
    int m_index = -1;
};

// The web view facility over FakeWebViewWidget; remembers the last widget it made.
class FakeWebView : public WebView
{
public:
    WebViewWidget *createView(QWidget *parent, QString &failure) override;

    QPointer<FakeWebViewWidget> last;
    int created = 0;
    bool fail = false;
};
