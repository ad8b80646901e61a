#pragma once

#include "widgets/kit/page.h"

#include <QString>
#include <QUrl>

class AppBar;
class ElidedLabel;
class QLabel;
class QProgressBar;
class QToolButton;
class WebViewWidget;

// The app's one browser page: the association's legal pages and documents, inside the app.
// It follows only the association's own site over HTTPS: every other navigation, the first
// address included, is refused without a word to the user.
class WebViewScreen : public Page
{
    Q_OBJECT
public:
    WebViewScreen(QString title, QString url, QWidget *parent = nullptr);

    // Pushes a web view page onto the navigator that shows `context` and returns at once.
    static void openUrl(QWidget *context, const QString &title, const QString &url);

    // The allow rule: HTTPS, and a host that is the web domain or one of its subdomains. A
    // domain given with a port (a development override) also needs that port.
    static bool isAllowed(const QUrl &url, const QString &webDomain);

    QString title() const { return m_title; }
    QString url() const { return m_url; }
    bool isLoading() const { return m_isLoading; }
    QString currentUrl() const { return m_currentUrl; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }

    // The embedded browser; nullptr when the engine could not be loaded.
    WebViewWidget *webView() const { return m_view; }
    QToolButton *closeButton() const { return m_close; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *reloadButton() const { return m_reload; }
    QToolButton *homeButton() const { return m_home; }
    QProgressBar *loadingBar() const { return m_loadingBar; }
    ElidedLabel *addressLabel() const { return m_address; }
    // True when the strip's lock is green.
    bool isLockSecure() const { return m_lockSecure; }

    void retranslate() override;

private:
    void initWebView(QWidget *area);
    bool allow(const QUrl &url) const;
    void onPageStarted(const QUrl &url);
    void onPageFinished(const QUrl &url);
    void onLoadFailed(const QString &description);
    void refreshHistory();
    void updateView();

    QString m_title;
    QString m_url;
    WebViewWidget *m_view = nullptr;
    bool m_isLoading = true;
    QString m_currentUrl;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_lockSecure = false;

    AppBar *m_bar = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QToolButton *m_reload = nullptr;
    QToolButton *m_home = nullptr;
    QProgressBar *m_loadingBar = nullptr;
    QLabel *m_lock = nullptr;
    ElidedLabel *m_address = nullptr;
};
