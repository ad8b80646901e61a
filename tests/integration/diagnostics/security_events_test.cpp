#include "fake_backend.h"
#include "l10n/localization_scope.h"
#include "plugins/linux_secure_key_store.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/net/network_resilience.h"
#include "services/net/resilient_http_client.h"
#include "services/platform/platform_registry.h"
#include "support/fake_connectivity.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_trust_env.h"
#include "utils/clock.h"
#include "utils/exception_text.h"
#include "widgets/kit/app_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/security/network_security_banner.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

// A TLS-intercepting network in front of the API host, the app's window with the banner, the
// reporter's queue in the Secret Service, and the real backend once the network is fixed.
class SecurityEventsTest : public ::testing::Test
{
protected:
    static constexpr const char *kUploadPath = "/api/security/tls_failure_test.php";

    void SetUp() override
    {
        // One moment throughout, so the breaker's event and the queue's entry read alike.
        Clock::setFixed(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        registry.set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        registry.set<Connectivity>(connectivity);
        connectivity->current = {ConnectivityKind::ethernet};
        runTask(secureStorage.remove(SecureKeys::securityEventQueue), 20s);
        runTask(secureStorage.remove(SecureKeys::securityPermissionAsked), 20s);

        ASSERT_TRUE(interceptor.start());
        ASSERT_TRUE(backend.start());
        backend.setRoute("POST", QString::fromLatin1(kUploadPath), FakeResponse::json("{}"));
        backend.setRoute("POST", QStringLiteral("/api/auth/login.php"), FakeResponse::json("{}"));
        // The association's root is pinned; the interceptor's is one the system trusts.
        trust.emplace(backend.caPemPath(), interceptor.caPemPath());
        routeApiHostTo(interceptor);

        catalogue.emplace();
        NetworkResilience::resetForTests();
        SecurityEventReporter::resetForTests();
        client = std::make_unique<ResilientHttpClient>(HttpClientFactory::createPinnedHttpClient());

        navigator = new Navigator();
        window = std::make_unique<NetworkSecurityBanner>(navigator);
        window->resize(480, 800);
        window->show();
        navigator->push(new Page());
        auto *dialog = new AppDialog();
        dialog->setMinimumSize(300, 400);
        navigator->showDialog(dialog);
    }

    void TearDown() override
    {
        waitUntil([] { return !SecurityEventReporter::instance().isPushing(); });
        window.reset();
        client.reset();
        SecurityEventReporter::resetForTests();
        DeviceKeyService::resetForTests();
        NetworkResilience::resetForTests();
        runTask(secureStorage.remove(SecureKeys::securityEventQueue), 20s);
        runTask(secureStorage.remove(SecureKeys::securityPermissionAsked), 20s);
        registry.remove<Connectivity>();
        registry.remove<SecureKeyStore>();
        catalogue.reset();
        Clock::reset();
        qunsetenv("KALVORO_API_HOST");
        trust.reset();
    }

    static void routeApiHostTo(const FakeBackend &server)
    {
        qputenv("KALVORO_API_HOST", server.hostAndPort().toUtf8());
        AppSettings::reload();
    }

    // The app's start-up step, with the device key the device registration left.
    static void startReporter()
    {
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-1"));
        runTask(SecurityEventReporter::instance().start(
            QStringLiteral("1.4.2"), QStringLiteral("dev-1"),
            {.platform = QStringLiteral("macos"), .osVersion = PlatformIdentity::osVersionText()}));
        waitUntil([] { return !SecurityEventReporter::instance().isPushing(); }, 20s);
    }

    QUrl apiUrl() const
    {
        return QUrl(AppSettings::instance().apiBase() + QStringLiteral("/api/auth/login.php"));
    }

    static json storedQueue()
    {
        const std::optional<QString> text =
            runTask(secureStorage.read(SecureKeys::securityEventQueue), 20s);
        return text ? json::parse(text->toStdString()) : json();
    }

    PlatformRegistry &registry = PlatformRegistry::instance();
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    FakeBackend interceptor;
    FakeBackend backend;
    std::optional<ScopedTrustEnv> trust;
    std::optional<ScopedCatalogue> catalogue;
    std::unique_ptr<ResilientHttpClient> client;
    Navigator *navigator = nullptr;
    std::unique_ptr<NetworkSecurityBanner> window;
};

TEST_F(SecurityEventsTest, AnInterceptionIsShownRecordedKeptAcrossARestartAndUploadedLater)
{
    startReporter();
    // The banner shows its strip when the opening reaches it, in the same delivery as this.
    QElapsedTimer shown;
    QObject::connect(&NetworkResilience::instance(), &NetworkResilience::events, window.get(),
                     [&shown](const CircuitBreakerEvent &event) {
                         if (event.state == CircuitState::open)
                             shown.start();
                     });

    // A request of the REST client meets the interceptor's certificate.
    std::exception_ptr failure;
    try {
        runTask(
            client->post(apiUrl(), {{"Content-Type", "application/json"}}, QStringLiteral("{}")));
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    ASSERT_EQ(NetworkResilience::instance().breaker().state(), CircuitState::open);

    // The red strip lies over the top of the page and its open dialog.
    ASSERT_TRUE(waitUntil([this] { return window->isBannerShown(); }));
    EXPECT_EQ(window->bannerColor(), QColor(0xFFB71C1C));
    EXPECT_EQ(window->bannerText(),
              QStringLiteral("Ihr Netzwerk fängt sichere Verbindungen ab. Bitte wechseln Sie das "
                             "Netzwerk oder deaktivieren Sie VPN/Antivirus."));
    QWidget *atTop = window->childAt(QPoint(window->width() / 2, 5));
    EXPECT_TRUE(atTop == window->strip() || window->strip()->isAncestorOf(atTop));

    // One event, kept in the Secret Service.
    ASSERT_TRUE(waitUntil([] { return storedQueue().size() == 1; }, 20s));
    const json stored = storedQueue();
    const QString interceptorHost = interceptor.hostAndPort();
    EXPECT_EQ(stored[0]["host"], interceptorHost.toStdString());
    EXPECT_EQ(stored[0]["error_category"], "tlsInterception");
    // On the desktop the Wi-Fi question is settled without asking.
    ASSERT_TRUE(waitUntil([] {
        return runTask(secureStorage.read(SecureKeys::securityPermissionAsked), 20s)
               == QStringLiteral("true");
    }));

    // The strip goes after 5 s.
    ASSERT_TRUE(waitUntil([this] { return !window->isBannerShown(); }, 15s));
    ASSERT_TRUE(shown.isValid());
    EXPECT_GE(shown.elapsed(), 4900);
    EXPECT_FALSE(window->strip()->isVisible());

    // A restart while the network still intercepts: the queue is loaded, the upload at start
    // fails and nothing is lost.
    SecurityEventReporter::resetForTests();
    startReporter();
    ASSERT_EQ(SecurityEventReporter::instance().queue().size(), 1);
    EXPECT_TRUE(backend.requestsTo(QString::fromLatin1(kUploadPath)).isEmpty());

    // The network is fixed: the breaker half-opens, the next request succeeds and closes it,
    // and the queue goes up.
    routeApiHostTo(backend);
    NetworkResilience::instance().breaker().onConnectivityChanged();
    EXPECT_EQ(runTask(client->post(apiUrl(), {}, QStringLiteral("{}"))).statusCode, 200);
    ASSERT_EQ(NetworkResilience::instance().breaker().state(), CircuitState::closed);
    ASSERT_TRUE(waitUntil(
        [this] { return backend.requestsTo(QString::fromLatin1(kUploadPath)).size() == 1; }));
    ASSERT_TRUE(waitUntil([] { return SecurityEventReporter::instance().queue().isEmpty(); }));

    const QString firstSeen = SecurityEvent::formatTime(Clock::now());
    json event;
    event["failed_at"] = firstSeen.toStdString();
    event["first_seen"] = firstSeen.toStdString();
    event["last_seen"] = firstSeen.toStdString();
    event["occurrence_count"] = 1;
    event["host"] = interceptorHost.toStdString();
    event["error_category"] = "tlsInterception";
    event["error_message"] = exceptionText(failure).toStdString();
    event["network_type"] = "ethernet";
    event["network_ssid_denied"] = false;
    json expected;
    expected["device_id"] = "dev-1";
    expected["platform"] = "macos";
    expected["os_version"] = PlatformIdentity::osVersionText().toStdString();
    expected["app_version"] = "1.4.2";
    expected["user_agent"] = "KALVORO-Mitglied/1.4.2";
    expected["events"] = json::array({event});
    const RecordedRequest upload = backend.requestsTo(QString::fromLatin1(kUploadPath))[0];
    EXPECT_EQ(upload.body.toStdString(), expected.dump());
    EXPECT_EQ(upload.header("X-Device-Key"), "dk-1");
    EXPECT_EQ(storedQueue(), json::array());
}
