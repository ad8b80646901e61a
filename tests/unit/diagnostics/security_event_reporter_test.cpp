#include "fake_backend.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/net/network_error.h"
#include "services/net/network_error_classifier.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_connectivity.h"
#include "support/fake_storage.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

// The reporter against the fake key store and the fake backend over real TLS.
class SecurityEventReporterTest : public ::testing::Test
{
protected:
    static constexpr const char *kPath = "/api/security/tls_failure_test.php";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        backend.setRoute("POST", path(), FakeResponse::json("{\"success\":true}"));
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        PlatformRegistry::instance().set<Connectivity>(connectivity);
        Clock::setFixed(start);
        NetworkResilience::resetForTests();
        SecurityEventReporter::resetForTests();
        DeviceKeyService::resetForTests();
        setDeviceKey(QStringLiteral("dk-0123456789"));
    }

    void TearDown() override
    {
        waitUntil([] { return !SecurityEventReporter::instance().isPushing(); });
        SecurityEventReporter::resetForTests();
        DeviceKeyService::resetForTests();
        NetworkResilience::resetForTests();
        PlatformRegistry::instance().remove<Connectivity>();
        Clock::reset();
        environment.reset();
    }

    static QString path() { return QString::fromLatin1(kPath); }
    // The key the device registration left, or none yet.
    static void setDeviceKey(std::optional<QString> key)
    {
        DeviceKeyService::instance().setDeviceKeyForTests(std::move(key));
    }
    static SecurityEventReporter &reporter() { return SecurityEventReporter::instance(); }

    void startReporter(SecurityEventReporter::StartOptions options = {})
    {
        runTask(reporter().start(QStringLiteral("2.3.0"), QStringLiteral("dev-1"), options));
    }

    // The breaker opens on `error` at the clock's current time.
    static void open(const NetworkError &error)
    {
        CircuitBreakerEvent event;
        event.state = CircuitState::open;
        event.error = std::make_exception_ptr(error);
        event.category = NetworkErrorClassifier::categorize(event.error);
        event.timestamp = Clock::now();
        Q_EMIT NetworkResilience::instance().events(event);
    }

    static void closed()
    {
        CircuitBreakerEvent event;
        event.state = CircuitState::closed;
        event.timestamp = Clock::now();
        Q_EMIT NetworkResilience::instance().events(event);
    }

    static SecurityEvent eventFor(const QString &host)
    {
        SecurityEvent event;
        event.host = host;
        event.errorCategory = NetworkErrorCategory::timeout;
        event.firstSeen = Clock::now().toUTC();
        event.lastSeen = event.firstSeen;
        return event;
    }

    json stored() const
    {
        return json::parse(
            storage.keyStore->items.value(SecureKeys::securityEventQueue).toStdString());
    }

    QList<RecordedRequest> uploads() const { return backend.requestsTo(path()); }
    static json bodyOf(const RecordedRequest &request)
    {
        return json::parse(request.body.toStdString());
    }

    const NetworkError intercepted{NetworkError::Kind::TlsCertificate,
                                   QStringLiteral("HandshakeException: CERTIFICATE_VERIFY_FAILED, "
                                                  "uri=https://api.kalvoroev.de/api/login")};
    const QDateTime start{QDate(2026, 3, 4), QTime(10, 0), QTimeZone::utc()};
    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
};

TEST_F(SecurityEventReporterTest, RepeatsWithinFiveMinutesOfTheLastOneAreOneEvent)
{
    setDeviceKey(std::nullopt); // keeps everything in the queue
    startReporter();
    for (int seconds : {0, 200, 400}) {
        Clock::setFixed(start.addSecs(seconds));
        open(intercepted);
        ASSERT_TRUE(waitUntil([] { return !reporter().queue().isEmpty(); }));
    }
    ASSERT_TRUE(waitUntil([] { return reporter().queue().value(0).occurrenceCount == 3; }));
    ASSERT_EQ(reporter().queue().size(), 1);
    EXPECT_EQ(reporter().queue()[0].firstSeen, start);
    EXPECT_EQ(reporter().queue()[0].lastSeen, start.addSecs(400));

    // 301 s after the last one: a new event.
    Clock::setFixed(start.addSecs(701));
    open(intercepted);
    ASSERT_TRUE(waitUntil([] { return reporter().queue().size() == 2; }));

    const json queue = stored();
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]["occurrence_count"], 3);
    EXPECT_EQ(queue[0]["last_seen"], "2026-03-04 10:06:40");
    EXPECT_EQ(queue[0]["host"], "api.kalvoroev.de");
    EXPECT_EQ(queue[0]["error_category"], "tlsInterception");
    EXPECT_EQ(queue[0]["network_type"], "wifi");
    EXPECT_EQ(queue[1]["occurrence_count"], 1);
}

TEST_F(SecurityEventReporterTest, TheHostComesFromTheErrorText)
{
    setDeviceKey(std::nullopt);
    startReporter();
    const struct
    {
        const char *text;
        const char *host;
    } cases[] = {
        {"SocketException: Connection refused (host: api.example.org, port: 443), "
         "uri=https://other.example/x",
         "api.example.org"},
        {"HttpException: Connection closed, uri=https://h2.example:8443/api/x", "h2.example:8443"},
        // Neither: the API host's name.
        {"SocketException: Connection timed out", "127.0.0.1"},
    };
    for (const auto &c : cases) {
        const qsizetype before = reporter().queue().size();
        open(NetworkError(NetworkError::Kind::Socket, QString::fromLatin1(c.text)));
        ASSERT_TRUE(waitUntil([&] { return reporter().queue().size() == before + 1; }));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reporter().queue()[i].host, QString::fromLatin1(cases[i].host));
    EXPECT_EQ(
        reporter().queue()[1].errorMessage,
        QStringLiteral("HttpException: Connection closed, uri=https://h2.example:8443/api/x"));
}

TEST_F(SecurityEventReporterTest, TheQueueKeepsTheNewest200Events)
{
    for (int i = 0; i <= 200; ++i)
        runTask(reporter().record(eventFor(QStringLiteral("h%1").arg(i))));
    ASSERT_EQ(reporter().queue().size(), 200);
    EXPECT_EQ(reporter().queue().first().host, QStringLiteral("h1"));
    EXPECT_EQ(stored().size(), 200u);
}

TEST_F(SecurityEventReporterTest, AtStartTheStoredQueueGoesUpInBatchesOf50)
{
    json queue = json::array();
    for (int i = 0; i < 120; ++i)
        queue.push_back(eventFor(QStringLiteral("h%1").arg(i)).toJson());
    storage.keyStore->items.insert(SecureKeys::securityEventQueue,
                                   QString::fromStdString(queue.dump()));

    startReporter({.mitgliedernummer = QStringLiteral("M12345"),
                   .platform = QStringLiteral("macos"),
                   .osVersion = QStringLiteral("Debian 12")});
    ASSERT_TRUE(waitUntil([] { return reporter().queue().isEmpty(); }));

    ASSERT_EQ(uploads().size(), 3);
    std::vector<size_t> sizes;
    for (const RecordedRequest &upload : uploads())
        sizes.push_back(bodyOf(upload)["events"].size());
    EXPECT_EQ(sizes, (std::vector<size_t>{50, 50, 20}));
    EXPECT_EQ(bodyOf(uploads()[2])["events"][19]["host"], "h119");
    EXPECT_EQ(stored(), json::array());

    const RecordedRequest first = uploads()[0];
    EXPECT_EQ(first.header("X-Device-Key"), "dk-0123456789");
    EXPECT_EQ(first.header("User-Agent"), "KALVORO-Mitglied/2.3.0");
    EXPECT_TRUE(first.header("Content-Type").startsWith("application/json"));
    json expected = json::parse(R"({"device_id":"dev-1","mitgliedernummer":"M12345",)"
                                R"("platform":"macos","os_version":"Debian 12",)"
                                R"("app_version":"2.3.0","user_agent":"KALVORO-Mitglied/2.3.0"})");
    expected["events"] = json(queue.begin(), queue.begin() + 50);
    EXPECT_EQ(bodyOf(first).dump(), expected.dump());
}

TEST_F(SecurityEventReporterTest, LaterStartsUpdateTheMemberButKeepTheDeviceId)
{
    setDeviceKey(std::nullopt);
    startReporter({.platform = QStringLiteral("macos")});
    runTask(reporter().record(eventFor(QStringLiteral("h"))));
    runTask(reporter().start(QStringLiteral("2.4.0"), QStringLiteral("dev-2"),
                             {.mitgliedernummer = QStringLiteral("M777")}));
    spinFor(100ms);
    EXPECT_TRUE(uploads().isEmpty()); // no device key: nothing leaves

    setDeviceKey(QStringLiteral("dk-late"));
    closed();
    ASSERT_TRUE(waitUntil([this] { return uploads().size() == 1; }));
    const json body = bodyOf(uploads()[0]);
    EXPECT_EQ(body["device_id"], "dev-1");
    EXPECT_EQ(body["mitgliedernummer"], "M777");
    EXPECT_EQ(body["platform"], "macos");
    EXPECT_FALSE(body.contains("os_version"));
    EXPECT_EQ(body["app_version"], "2.4.0");
    EXPECT_EQ(uploads()[0].header("X-Device-Key"), "dk-late");
}

TEST_F(SecurityEventReporterTest, ARefusedUploadKeepsTheQueueForTheNextClosing)
{
    startReporter();
    backend.enqueue("POST", path(), FakeResponse::json("{}", 500));
    runTask(reporter().record(eventFor(QStringLiteral("h"))));
    closed();
    ASSERT_TRUE(waitUntil([this] { return uploads().size() == 1; }));
    ASSERT_TRUE(waitUntil([] { return !reporter().isPushing(); }));
    EXPECT_EQ(reporter().queue().size(), 1);
    EXPECT_EQ(stored().size(), 1u);

    closed();
    ASSERT_TRUE(waitUntil([] { return reporter().queue().isEmpty(); }));
    EXPECT_EQ(uploads().size(), 2);
    EXPECT_EQ(stored(), json::array());
}

TEST_F(SecurityEventReporterTest, ARepeatDuringAnUploadIsSentLaterNotLost)
{
    startReporter();
    FakeResponse slow = FakeResponse::json("{\"success\":true}");
    slow.delayMs = 500;
    backend.enqueue("POST", path(), slow);
    runTask(reporter().record(eventFor(QStringLiteral("h"))));
    runTask(reporter().record(eventFor(QStringLiteral("h"))));
    ASSERT_EQ(reporter().queue().size(), 1);

    closed();
    ASSERT_TRUE(waitUntil([this] { return uploads().size() == 1; }));
    // The same failure again while its event is on the way.
    runTask(reporter().record(eventFor(QStringLiteral("h"))));
    EXPECT_EQ(reporter().queue().size(), 2);

    ASSERT_TRUE(waitUntil([this] { return uploads().size() == 2; }));
    ASSERT_TRUE(waitUntil([] { return reporter().queue().isEmpty(); }));
    EXPECT_EQ(bodyOf(uploads()[0])["events"][0]["occurrence_count"], 2);
    EXPECT_EQ(bodyOf(uploads()[1])["events"].size(), 1u);
    EXPECT_EQ(bodyOf(uploads()[1])["events"][0]["occurrence_count"], 1);
}
