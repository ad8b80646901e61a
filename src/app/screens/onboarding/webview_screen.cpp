#include "screens/onboarding/webview_screen.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "services/platform/platform_registry.h"
#include "services/platform/web_view.h"
#include "services/platform/web_view_widget.h"
#include "utils/console.h"
#include "widgets/kit/app_bar.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QRgb kWebViewLockGreen = 0xFF43A047;
constexpr QRgb kWebViewLockGrey = 0xFF9E9E9E;
constexpr QRgb kWebViewStripGrey = 0xFFF5F5F5;
constexpr QRgb kWebViewAddressGrey = 0xFF616161;

} // namespace

WebViewScreen::WebViewScreen(QString title, QString url, QWidget *parent)
    : Page(parent)
    , m_title(std::move(title))
    , m_url(std::move(url))
{
    setObjectName(QStringLiteral("WebViewScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_bar = new AppBar(m_title);
    m_bar->setColors(QColor::fromRgb(Theme::accentBlue), Qt::white);
    m_close = MaterialIcons::toolButton(QStringLiteral("close"), QString(), Qt::white);
    m_bar->addLeading(m_close);
    connect(m_close, &QToolButton::clicked, this, [this] {
        if (Navigator *nav = navigator())
            nav->pop();
    });
    m_back = m_bar->addAction(QStringLiteral("arrow_back"), QString());
    m_forward = m_bar->addAction(QStringLiteral("arrow_forward"), QString());
    m_reload = m_bar->addAction(QStringLiteral("refresh"), QString());
    m_home = m_bar->addAction(QStringLiteral("home"), QString());
    column->addWidget(m_bar);

    m_loadingBar = new QProgressBar();
    m_loadingBar->setRange(0, 0);
    m_loadingBar->setTextVisible(false);
    m_loadingBar->setFixedHeight(3);
    column->addWidget(m_loadingBar);

    auto *strip = new QWidget();
    strip->setAutoFillBackground(true);
    QPalette stripPalette = strip->palette();
    stripPalette.setColor(QPalette::Window, QColor::fromRgb(kWebViewStripGrey));
    strip->setPalette(stripPalette);
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 6, 12, 6);
    stripRow->setSpacing(8);
    m_lock = new QLabel();
    m_lock->setFixedSize(16, 16);
    stripRow->addWidget(m_lock);
    m_address = new ElidedLabel();
    m_address->setMaxLines(1);
    m_address->setFont(Theme::font(12.0 / 14.0));
    QPalette addressPalette = m_address->palette();
    addressPalette.setColor(QPalette::WindowText, QColor::fromRgb(kWebViewAddressGrey));
    m_address->setPalette(addressPalette);
    stripRow->addWidget(m_address, 1);
    column->addWidget(strip);

    auto *area = new QWidget();
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area, 1);

    connect(m_back, &QToolButton::clicked, this, [this] {
        if (!m_view)
            return;
        m_view->back();
        if (!StillShown::isClosed(this))
            refreshHistory();
    });
    connect(m_forward, &QToolButton::clicked, this, [this] {
        if (!m_view)
            return;
        m_view->forward();
        if (!StillShown::isClosed(this))
            refreshHistory();
    });
    connect(m_reload, &QToolButton::clicked, this, [this] {
        if (m_view)
            m_view->reload();
    });
    // Home is a new navigation to the first address, not a step back in the history.
    connect(m_home, &QToolButton::clicked, this, [this] {
        if (m_view)
            m_view->load(QUrl(m_url));
    });

    retranslate();
    updateView();
    initWebView(area);
}

void WebViewScreen::openUrl(QWidget *context, const QString &title, const QString &url)
{
    if (Navigator *nav = Navigator::of(context))
        nav->push(new WebViewScreen(title, url));
}

bool WebViewScreen::isAllowed(const QUrl &url, const QString &webDomain)
{
    if (!url.isValid() || url.scheme().toLower() != QLatin1String("https"))
        return false;
    // The setting is "host" or, as a development override, "host:port".
    const QUrl domain = QUrl(QStringLiteral("https://") + webDomain.trimmed());
    const QString allowedHost = domain.host().toLower();
    if (allowedHost.isEmpty())
        return false;
    const QString host = url.host().toLower();
    const bool hostMatches = host == allowedHost || host.endsWith(QLatin1Char('.') + allowedHost);
    if (!hostMatches)
        return false;
    return domain.port() == -1 || url.port(443) == domain.port();
}

bool WebViewScreen::allow(const QUrl &url) const
{
    if (isAllowed(url, AppSettings::instance().webDomain()))
        return true;
    Console::line("WebView", QStringLiteral("Blocked navigation to: ") + url.toString());
    return false;
}

void WebViewScreen::initWebView(QWidget *area)
{
    QString failure;
    if (const auto facility = PlatformRegistry::instance().find<WebView>())
        m_view = facility->createView(area, failure);
    else
        failure =
            QStringLiteral("platform facility not registered: ") + QLatin1String(WebView::kindName);
    if (!m_view) {
        Console::line("WebView", QStringLiteral("cannot open the web view: ") + failure);
        m_isLoading = false;
        updateView();
        // Said once the page is on the navigator, whose snackbar shows it.
        QTimer::singleShot(0, this, [this] {
            if (StillShown::isClosed(this))
                return;
            if (const AppLocalizations *texts = AppLocalizations::of(this))
                Snackbar::showError(this, texts->loadingErrorGeneric(texts->errorUnexpected()));
        });
        return;
    }
    area->layout()->addWidget(m_view);
    m_view->setNavigationRule([this](const QUrl &url) { return allow(url); });
    connect(m_view, &WebViewWidget::pageStarted, this, &WebViewScreen::onPageStarted);
    connect(m_view, &WebViewWidget::pageFinished, this, &WebViewScreen::onPageFinished);
    connect(m_view, &WebViewWidget::loadFailed, this, &WebViewScreen::onLoadFailed);
    m_view->load(QUrl(m_url));
}

void WebViewScreen::onPageStarted(const QUrl &url)
{
    if (StillShown::isClosed(this))
        return;
    m_isLoading = true;
    m_currentUrl = url.toString();
    updateView();
}

void WebViewScreen::onPageFinished(const QUrl &url)
{
    if (StillShown::isClosed(this))
        return;
    m_isLoading = false;
    m_currentUrl = url.toString();
    refreshHistory();
}

void WebViewScreen::onLoadFailed(const QString &description)
{
    if (StillShown::isClosed(this))
        return;
    // The page stays open; reload and home can try again.
    if (const AppLocalizations *texts = AppLocalizations::of(this))
        Snackbar::showError(this, texts->loadingErrorGeneric(description));
}

void WebViewScreen::refreshHistory()
{
    if (m_view) {
        m_canGoBack = m_view->canGoBack();
        m_canGoForward = m_view->canGoForward();
    }
    updateView();
}

void WebViewScreen::updateView()
{
    m_back->setEnabled(m_canGoBack);
    m_forward->setEnabled(m_canGoForward);
    m_loadingBar->setVisible(m_isLoading);
    m_lockSecure = m_currentUrl.startsWith(QLatin1String("https"));
    m_lock->setPixmap(
        MaterialIcons::pixmap(QStringLiteral("lock"),
                              QColor::fromRgb(m_lockSecure ? kWebViewLockGreen : kWebViewLockGrey),
                              16, devicePixelRatioF()));
    m_address->setText(m_currentUrl.isEmpty() ? m_url : m_currentUrl);
}

void WebViewScreen::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    MaterialIcons::setToolTip(m_close, texts->close());
    MaterialIcons::setToolTip(m_back, texts->goBack());
    MaterialIcons::setToolTip(m_forward, texts->goForward());
    MaterialIcons::setToolTip(m_reload, texts->refresh());
    MaterialIcons::setToolTip(m_home, texts->homePage());
}
