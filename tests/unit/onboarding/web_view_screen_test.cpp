#include "l10n/localization_scope.h"
#include "screens/onboarding/webview_screen.h"
#include "services/core/app_settings.h"
#include "services/platform/platform_registry.h"
#include "support/fake_web_view.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "widgets/kit/elided_label.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"

#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

TEST(WebViewAllowRule, OnlyTheAssociationsSiteOverHttps)
{
    const QString domain = QStringLiteral("kalvoro-ev.de");
    const std::pair<const char *, bool> cases[] = {
        {"https://kalvoro-ev.de/impressum", true},
        {"https://KALVORO-EV.DE/datenschutz", true},
        {"HTTPS://www.kalvoro-ev.de/satzungzevro/", true},
        {"https://docs.intern.kalvoro-ev.de/a.pdf", true},
        {"https://kalvoro-ev.de:8443/", true},
        {"http://kalvoro-ev.de/impressum", false},
        {"https://evilkalvoro-ev.de/", false},
        {"https://kalvoro-ev.de.example.com/", false},
        {"https://www.youtube.com/embed/x", false},
        {"https://maps.example.org/?q=kalvoro-ev.de", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"about:blank", false},
        {"", false},
    };
    for (const auto &[url, allowed] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(WebViewScreen::isAllowed(QUrl(QString::fromLatin1(url)), domain), allowed);
    }
    // A development override with a port asks for that port too.
    EXPECT_TRUE(WebViewScreen::isAllowed(QUrl("https://127.0.0.1:4443/x"), "127.0.0.1:4443"));
    EXPECT_FALSE(WebViewScreen::isAllowed(QUrl("https://127.0.0.1:4444/x"), "127.0.0.1:4443"));
    EXPECT_FALSE(WebViewScreen::isAllowed(QUrl("https://127.0.0.1/x"), "127.0.0.1:4443"));
    EXPECT_FALSE(WebViewScreen::isAllowed(QUrl("https://kalvoro-ev.de/"), ""));
}

class WebViewScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocalizationScope::instance().install(u"de");
        PlatformRegistry::instance().set<WebView>(engine);
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {420, 800});
        navigator->push(new QWidget());
    }
    void TearDown() override
    {
        window.reset();
        PlatformRegistry::instance().remove<WebView>();
    }

    WebViewScreen *open(const QString &url = QStringLiteral("https://kalvoro-ev.de/impressum"))
    {
        WebViewScreen::openUrl(navigator->top(), QStringLiteral("Impressum"), url);
        return qobject_cast<WebViewScreen *>(navigator->top());
    }

    std::shared_ptr<FakeWebView> engine = std::make_shared<FakeWebView>();
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(WebViewScreenTest, OpensWithTitleToolbarAndTheFirstAddressUnderAGreyLock)
{
    WebViewScreen *screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), QStringLiteral("Impressum"));
    EXPECT_EQ(screen->backButton()->toolTip().contains(QStringLiteral("Zurück")), true);
    EXPECT_EQ(screen->forwardButton()->accessibleName(), QStringLiteral("Vorwärts"));
    EXPECT_EQ(screen->homeButton()->accessibleName(), QStringLiteral("Startseite"));
    EXPECT_EQ(screen->reloadButton()->accessibleName(), QStringLiteral("Aktualisieren"));
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_FALSE(screen->forwardButton()->isEnabled());
    EXPECT_TRUE(screen->reloadButton()->isEnabled());
    EXPECT_TRUE(screen->loadingBar()->isVisible());
    // The engine was asked to load the first address through the rule.
    ASSERT_NE(engine->last, nullptr);
    EXPECT_EQ(engine->last->loads, (QList<QUrl>{QUrl("https://kalvoro-ev.de/impressum")}));
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("https://kalvoro-ev.de/impressum"));
}

TEST_F(WebViewScreenTest, BeforeTheFirstStartTheStripShowsTheAddressWithAGreyLock)
{
    // An engine whose rule refuses: nothing starts, so the strip keeps the first address.
    WebViewScreen *screen = open(QStringLiteral("http://kalvoro-ev.de/impressum"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->currentUrl(), QString());
    EXPECT_EQ(screen->addressLabel()->text(), QStringLiteral("http://kalvoro-ev.de/impressum"));
    EXPECT_FALSE(screen->isLockSecure());
}

TEST_F(WebViewScreenTest, PageEventsDriveLoadingAddressAndHistory)
{
    WebViewScreen *screen = open();
    FakeWebViewWidget *view = engine->last;
    view->finish();
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(screen->loadingBar()->isVisible());
    EXPECT_TRUE(screen->isLockSecure());

    // Two links followed, then back once: both directions are open.
    ASSERT_TRUE(view->navigate(QUrl("https://kalvoro-ev.de/datenschutz")));
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(screen->addressLabel()->text(), QStringLiteral("https://kalvoro-ev.de/datenschutz"));
    view->finish();
    ASSERT_TRUE(view->navigate(QUrl("https://www.kalvoro-ev.de/satzungzevro/")));
    view->finish();
    EXPECT_TRUE(screen->backButton()->isEnabled());
    EXPECT_FALSE(screen->forwardButton()->isEnabled());
    QTest::mouseClick(screen->backButton(), Qt::LeftButton);
    view->finish();
    EXPECT_TRUE(screen->canGoBack());
    EXPECT_TRUE(screen->canGoForward());
    EXPECT_TRUE(screen->forwardButton()->isEnabled());
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("https://kalvoro-ev.de/datenschutz"));

    // Home is a new navigation to the first address; reload goes to the engine.
    QTest::mouseClick(screen->homeButton(), Qt::LeftButton);
    EXPECT_EQ(view->loads.last(), QUrl("https://kalvoro-ev.de/impressum"));
    EXPECT_EQ(view->loads.size(), 2);
    QTest::mouseClick(screen->reloadButton(), Qt::LeftButton);
    EXPECT_EQ(view->reloads, 1);
}

TEST_F(WebViewScreenTest, ForeignAndPlainLinksAreRefusedSilently)
{
    WebViewScreen *screen = open();
    FakeWebViewWidget *view = engine->last;
    view->finish();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(view->navigate(QUrl("https://www.youtube.com/embed/x")));
    EXPECT_FALSE(view->navigate(QUrl("http://kalvoro-ev.de/impressum")));
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("[WebView] Blocked navigation to: https://www.youtube.com/embed/x"),
              std::string::npos);
    EXPECT_NE(console.find("[WebView] Blocked navigation to: http://kalvoro-ev.de/impressum"),
              std::string::npos);
    EXPECT_EQ(screen->currentUrl(), QStringLiteral("https://kalvoro-ev.de/impressum"));
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

TEST_F(WebViewScreenTest, AFailedLoadShowsTheErrorAndKeepsThePageUsable)
{
    WebViewScreen *screen = open();
    engine->last->fail(QStringLiteral("net::ERR_CONNECTION_REFUSED"));
    ASSERT_TRUE(navigator->snackbar()->isShowing());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    EXPECT_EQ(navigator->snackbar()->text(),
              QStringLiteral("Fehler beim Laden: net::ERR_CONNECTION_REFUSED"));
    // The loading flag and the address stay as they were.
    EXPECT_TRUE(screen->isLoading());
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_TRUE(screen->homeButton()->isEnabled());
}

TEST_F(WebViewScreenTest, CloseButtonPopsAndLateEventsAreDropped)
{
    WebViewScreen *screen = open();
    QPointer<FakeWebViewWidget> view = engine->last;
    QTest::mouseClick(screen->closeButton(), Qt::LeftButton);
    EXPECT_NE(navigator->top(), screen);
    if (view)
        view->fail(QStringLiteral("late"));
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

TEST_F(WebViewScreenTest, WithoutAnEngineThePageSaysSoAndStaysOpen)
{
    engine->fail = true;
    WebViewScreen *screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->webView(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return navigator->snackbar()->isShowing(); }));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    EXPECT_FALSE(screen->isLoading());
    QTest::mouseClick(screen->homeButton(), Qt::LeftButton); // no crash
}
