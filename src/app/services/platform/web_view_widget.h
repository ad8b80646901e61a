#pragma once

#include "utils/exported.h"

#include <QUrl>
#include <QWidget>

#include <functional>

// An embedded browser as the in-app web view facility makes it: it shows web content, keeps
// its own history and asks its navigation rule before every navigation, the first load and
// navigations inside frames included. New windows, downloads, permission requests and
// certificate errors are refused, and nothing is stored beyond the widget's life.
class KALVORO_EXPORT WebViewWidget : public QWidget
{
    Q_OBJECT
public:
    // True lets the navigation go ahead; false refuses it silently.
    using NavigationRule = std::function<bool(const QUrl &url)>;

    explicit WebViewWidget(QWidget *parent = nullptr)
        : QWidget(parent)
    {}

    // Without a rule every navigation is refused.
    virtual void setNavigationRule(NavigationRule rule) = 0;
    // A new navigation: a plain GET without extra headers.
    virtual void load(const QUrl &url) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;

Q_SIGNALS:
    // A navigation that the rule allowed started loading.
    void pageStarted(const QUrl &url);
    // A page finished loading; after a failure its error page did.
    void pageFinished(const QUrl &url);
    // A page failed to load (no network, unreachable host, failed TLS), with the engine's
    // description of the error. A refused navigation is no failure.
    void loadFailed(const QString &description);
};
