#pragma once

#include "services/platform/web_view_widget.h"

class GuardedWebPage;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;

// The embedded browser on QtWebEngine: an off-the-record profile of its own (no cookies,
// cache or history on disk, nothing shared with another view), downloads cancelled, and the
// guarded page that asks the navigation rule.
class WebEngineView : public WebViewWidget
{
    Q_OBJECT
public:
    explicit WebEngineView(QWidget *parent = nullptr);
    ~WebEngineView() override;

    void setNavigationRule(NavigationRule rule) override;
    void load(const QUrl &url) override;
    void back() override;
    void forward() override;
    void reload() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    QUrl url() const override;

private:
    void onLoadingChanged(const QWebEngineLoadingInfo &info);

    QWebEngineProfile *m_profile = nullptr;
    GuardedWebPage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
};
