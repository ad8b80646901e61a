// The in-app web view with the real QtWebEngine plug-in against pages the fake backend serves
// on the web-domain override. The test CA goes into the NSS database of the test's own HOME,
// which the engine consults like the system's trust store.
#include "fake_backend.h"
#include "l10n/localization_scope.h"
#include "plugins/linux_web_view.h"
#include "screens/onboarding/webview_screen.h"
#include "services/core/app_settings.h"
#include "services/platform/platform_registry.h"
#include "services/platform/web_view_widget.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

bool webViewEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}

// Adds the CA to the NSS database under $HOME, creating the database when needed.
bool webViewTrustCa(const QString &caPemPath)
{
    const QString certutil = QStandardPaths::findExecutable(QStringLiteral("certutil"));
    if (certutil.isEmpty())
        return false;
    const QString db = QDir::homePath() + QStringLiteral("/.pki/nssdb");
    QDir().mkpath(db);
    const QString dbArg = QStringLiteral("sql:") + db;
    if (!QFile::exists(db + QStringLiteral("/cert9.db"))) {
        if (QProcess::execute(certutil, {"-N", "-d", dbArg, "--empty-password"}) != 0)
            return false;
    }
    return QProcess::execute(
               certutil, {"-A", "-d", dbArg, "-n", "kalvoro-test-ca", "-t", "C,,", "-i", caPemPath})
           == 0;
}

FakeResponse webViewPage(const QByteArray &title, const QByteArray &extra = {})
{
    FakeResponse page;
    page.contentType = "text/html; charset=utf-8";
    page.body = "<!doctype html><html><head><title>" + title + "</title></head><body><h1>" + title
                + "</h1>" + extra + "</body></html>";
    return page;
}

} // namespace

class WebViewEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocalizationScope::instance().install(u"de");
        ASSERT_TRUE(site.start());
        PlatformRegistry::instance().set<WebView>(std::make_shared<LinuxWebView>());
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {800, 700});
        navigator->push(new QWidget());
    }
    void TearDown() override
    {
        window.reset();
        PlatformRegistry::instance().remove<WebView>();
        qunsetenv("KALVORO_WEB_DOMAIN");
        AppSettings::reload();
    }

    void useDomain(const FakeBackend &backend)
    {
        qputenv("KALVORO_WEB_DOMAIN", backend.hostAndPort().toUtf8());
        AppSettings::reload();
    }

    WebViewScreen *open(const QString &url)
    {
        WebViewScreen::openUrl(navigator->top(), QStringLiteral("Impressum"), url);
        return qobject_cast<WebViewScreen *>(navigator->top());
    }

    FakeBackend site;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(WebViewEngineTest, AsRootTheEngineStartsWithoutItsSandboxAndSaysSoOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root has this problem";
    // Unset unless an earlier test of this process started the engine already.
    const bool firstStart = qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX");
    useDomain(site);
    site.setRoute("GET", "/impressum", webViewPage("Impressum"));
    testing::internal::CaptureStdout();
    WebViewScreen *screen = open(site.baseUrl() + QStringLiteral("/impressum"));
    ASSERT_NE(screen, nullptr);
    WebViewScreen *again = open(site.baseUrl() + QStringLiteral("/impressum"));
    ASSERT_NE(again, nullptr);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
    EXPECT_NE(screen->webView(), nullptr) << "the engine started";
    const std::string line = "[WebView] Running as root: the web engine starts without its sandbox";
    const auto first = console.find(line);
    if (firstStart) {
        EXPECT_NE(first, std::string::npos) << console;
        EXPECT_EQ(console.find(line, first + 1), std::string::npos) << "said once";
    }
}

TEST_F(WebViewEngineTest, OpensTheLegalPagesAndRefusesEverythingElse)
{
    ASSERT_TRUE(webViewTrustCa(site.caPemPath()));
    useDomain(site);
    const QString base = site.baseUrl();
    // A foreign host serves the same machine: "localhost" is not the web domain's host.
    const QString foreign = QStringLiteral("https://localhost:%1").arg(site.port());
    // The whole first page is a link; the test clicks it like a user (the engine skips pages
    // left by script alone when going back).
    site.setRoute("GET", "/impressum",
                  webViewPage("Impressum", "<a id='next' href='/datenschutz' style='position:fixed;"
                                           "left:0;top:0;width:100%;height:100%'>Datenschutz</a>"));
    site.setRoute("GET", "/datenschutz",
                  webViewPage("Datenschutz", "<iframe src='" + foreign.toUtf8()
                                                 + "/framed'></iframe><script>"
                                                   "window.open('/popup');"
                                                   "setTimeout(function () { location.href = '"
                                                 + foreign.toUtf8()
                                                 + "/elsewhere'; }, 200);</script>"));
    site.setRoute("GET", "/popup", webViewPage("Popup"));
    site.setRoute("GET", "/framed", webViewPage("Framed"));
    site.setRoute("GET", "/elsewhere", webViewPage("Elsewhere"));

    // Nothing of the engine is in the process before the first web page.
    EXPECT_FALSE(webViewEngineMapped());
    WebViewScreen *screen = open(base + QStringLiteral("/impressum"));
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->webView(), nullptr);
    EXPECT_TRUE(webViewEngineMapped());

    ASSERT_TRUE(waitUntil(
        [&] {
            return !screen->isLoading()
                   && screen->currentUrl() == base + QStringLiteral("/impressum");
        },
        60s));
    EXPECT_EQ(site.requestsTo("/impressum").size(), 1);
    EXPECT_FALSE(screen->canGoBack());
    spinFor(300ms); // let the first paint settle before the click lands
    QWidget *surface = screen->webView();
    while (surface->focusProxy())
        surface = surface->focusProxy();
    QTest::mouseClick(surface, Qt::LeftButton, {}, surface->rect().center());

    // The page the link leads to on the same site.
    ASSERT_TRUE(waitUntil(
        [&] {
            return !screen->isLoading()
                   && screen->currentUrl() == base + QStringLiteral("/datenschutz");
        },
        60s))
        << screen->currentUrl().toStdString();
    EXPECT_TRUE(screen->canGoBack());
    EXPECT_TRUE(screen->isLockSecure());

    // The foreign link, the frame from another host and the new window went nowhere.
    spinFor(1500ms);
    EXPECT_TRUE(site.requestsTo("/elsewhere").isEmpty());
    EXPECT_TRUE(site.requestsTo("/framed").isEmpty());
    EXPECT_TRUE(site.requestsTo("/popup").isEmpty());
    EXPECT_EQ(screen->currentUrl(), base + QStringLiteral("/datenschutz"));
    EXPECT_FALSE(screen->isLoading());
    EXPECT_FALSE(navigator->snackbar()->isShowing());

    // Back to the first page: forward opens.
    screen->backButton()->click();
    ASSERT_TRUE(waitUntil(
        [&] {
            return !screen->isLoading()
                   && screen->currentUrl() == base + QStringLiteral("/impressum");
        },
        20s));
    EXPECT_TRUE(screen->canGoForward());
    EXPECT_TRUE(screen->forwardButton()->isEnabled());
}

TEST_F(WebViewEngineTest, ACertificateTheSystemDoesNotTrustIsRefused)
{
    // The site's CA is not in this HOME's trust store.
    useDomain(site);
    site.setRoute("GET", "/impressum", webViewPage("Impressum"));
    WebViewScreen *screen = open(site.baseUrl() + QStringLiteral("/impressum"));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return navigator->snackbar()->isShowing(); }, 60s));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    EXPECT_TRUE(navigator->snackbar()->text().startsWith(QStringLiteral("Fehler beim Laden: ")));
    EXPECT_TRUE(site.requestsTo("/impressum").isEmpty());
    EXPECT_EQ(navigator->top(), screen);
}
