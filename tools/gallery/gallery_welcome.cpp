// The first pages' parts: brand header, the assistant panel with its emergency sheet, and the
// in-app web view.
#include "gallery_registry.h"
#include "gallery_scene.h"

#include "screens/onboarding/consent_welcome_diagnostics.h"
#include "screens/onboarding/webview_screen.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "services/platform/web_view.h"
#include "services/platform/web_view_widget.h"
#include "utils/swappable.h"
#include "widgets/assistant/tovik_emergency_sheet.h"
#include "widgets/assistant/tovik_option_button.h"
#include "widgets/assistant/tovik_welcome.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/kalvoro_header.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The gallery has no desktop behind it: every link can be opened, nothing is.
class GalleryLauncher : public Launcher
{
public:
    QCoro::Task<bool> canLaunch(QUrl) override { co_return true; }
    QCoro::Task<bool> launch(QUrl) override { co_return false; }
};

// A browser without an engine: draws a plain stand-in of a legal page.
class GalleryWebPage : public WebViewWidget
{
public:
    using WebViewWidget::WebViewWidget;
    void setNavigationRule(NavigationRule rule) override { m_rule = std::move(rule); }
    void load(const QUrl &url) override
    {
        if (!m_rule || !m_rule(url))
            return;
        m_url = url;
        Q_EMIT pageStarted(url);
        QTimer::singleShot(0, this, [this] { Q_EMIT pageFinished(m_url); });
    }
    void back() override {}
    void forward() override {}
    void reload() override {}
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    QUrl url() const override { return m_url; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QColor(0x21, 0x21, 0x21));
        QFont heading = font();
        heading.setPixelSize(24);
        heading.setBold(true);
        painter.setFont(heading);
        painter.drawText(QRect(24, 24, width() - 48, 40), Qt::AlignLeading, "Impressum");
        QFont body = font();
        body.setPixelSize(14);
        painter.setFont(body);
        const char *lines[] = {"KALVORO e.V", "Musterstraße 1", "10115 Berlin",
                               "Vereinsregister: VR 00000"};
        int y = 80;
        for (const char *line : lines) {
            painter.drawText(QRect(24, y, width() - 48, 22), Qt::AlignLeading,
                             QString::fromUtf8(line));
            y += 26;
        }
    }

private:
    NavigationRule m_rule;
    QUrl m_url;
};

class GalleryWebView : public WebView
{
public:
    WebViewWidget *createView(QWidget *parent, QString &) override
    {
        return new GalleryWebPage(parent);
    }
};

// A page on the brand background that shows one part in a scrolling column.
Page *galleryBrandPage(QWidget *part)
{
    auto *page = new Page();
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *background = new BrandBackground();
    layout->addWidget(background);
    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(24, 32, 24, 24);
    column->addWidget(part);
    column->addStretch();
    return page;
}

QCoro::Task<> galleryWelcomeNeverAnswered()
{
    co_await QCoro::sleepFor(std::chrono::hours(1));
}

// Holds the consent question of a first start open while it lives.
class GalleryHeldConsent : public ConsentWelcomeDiagnostics
{
public:
    GalleryHeldConsent() { Swappable::putStandIn<WelcomeDiagnostics>(*this); }
    ~GalleryHeldConsent() override { Swappable::endStandIn<WelcomeDiagnostics>(*this); }

    QCoro::Task<> askConsent(QWidget *) override { return galleryWelcomeNeverAnswered(); }
};

} // namespace

GALLERY_ENTRY(widgetKalvoroHeader, "widget_kalvoro_header")
{
    scene.push(galleryBrandPage(new KalvoroHeader()));
}

GALLERY_ENTRY(widgetTovikWelcome, "widget_tovik_welcome")
{
    scene.push(galleryBrandPage(new TovikWelcome(scene.width() < 360 ? 0.85 : 1.0)));
}

GALLERY_ENTRY(dialogTovikEmergency, "dialog_tovik_emergency")
{
    PlatformRegistry::instance().set<Launcher>(std::make_shared<GalleryLauncher>());
    auto *panel = new TovikWelcome(1.0);
    scene.push(galleryBrandPage(panel));
    // The sheet as the emergency choice opens it.
    panel->options().at(TovikWelcome::Emergency)->click();
    scene.settle(std::chrono::milliseconds(200));
}

GALLERY_ENTRY(screenWebView, "screen_webview")
{
    PlatformRegistry::instance().set<WebView>(std::make_shared<GalleryWebView>());
    auto *home = new Page();
    scene.push(home);
    WebViewScreen::openUrl(home, QStringLiteral("Impressum"),
                           QStringLiteral("https://kalvoro-ev.de/impressum"));
    scene.settle(std::chrono::milliseconds(100));
}

GALLERY_ENTRY(screenWelcomeSplash, "screen_welcome_splash")
{
    // The consent question of a first start keeps the splash up; here it is never answered.
    scene.hold(std::make_unique<GalleryHeldConsent>());
    scene.push(new WelcomeScreen());
    scene.settle(std::chrono::milliseconds(100));
}
