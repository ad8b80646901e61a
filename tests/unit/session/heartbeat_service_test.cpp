#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/net/circuit_breaker.h"
#include "services/net/network_error.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"
#include "services/session/heartbeat_service.h"
#include "services/session/network_info_service.h"
#include "support/fake_connectivity.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace heartbeat_service_test {

const QString kHeartbeatPath = QStringLiteral("/api/auth/heartbeat.php");
const QString kProbePath = QStringLiteral("/api/auth/heartbeat_app.php");

struct HeartbeatBody
{
    std::vector<std::string> keys;
    QString mitgliedernummer;
    QString connectionType;
    qint64 latency = 0;
    QString quality;
};

HeartbeatBody heartbeatBody(const RecordedRequest &request)
{
    const auto json = nlohmann::ordered_json::parse(request.body.toStdString());
    HeartbeatBody body;
    for (const auto &[key, value] : json.items())
        body.keys.push_back(key);
    body.mitgliedernummer = QString::fromStdString(json.value("mitgliedernummer", ""));
    body.connectionType = QString::fromStdString(json.value("connection_type", ""));
    body.latency = json.value("latency_ms", qint64(-99));
    body.quality = QString::fromStdString(json.value("network_quality", ""));
    return body;
}

} // namespace heartbeat_service_test

using namespace heartbeat_service_test;

class HeartbeatServiceTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        PlatformRegistry::instance().set<Connectivity>(connectivity);
        backend.setRoute("HEAD", kProbePath, FakeResponse::json("{}"));
        backend.setRoute("POST", kHeartbeatPath, FakeResponse::json(R"({"success":true})"));
    }

    void TearDown() override
    {
        MemberSessionFixture::TearDown();
        PlatformRegistry::instance().remove<Connectivity>();
    }

    static HeartbeatService &heartbeat()
    {
        return HeartbeatService::instance(ApiService::instance());
    }

    QList<RecordedRequest> heartbeats() const { return backend.requestsTo(kHeartbeatPath); }

    // Waits until `count` heartbeats went out and the last one is dealt with.
    bool heartbeatsDone(qsizetype count)
    {
        return waitUntil([&] { return heartbeats().size() >= count && !heartbeat().isSending(); },
                         5s);
    }

    // Log entries under "HEARTBEAT" of the given level.
    QStringList logged(LogLevel level) const
    {
        QStringList messages;
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.tag == QLatin1String("HEARTBEAT") && entry.level == level)
                messages << entry.message;
        }
        return messages;
    }

    ManualTimers timers;
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
};

TEST_F(HeartbeatServiceTest, SendsAtOnceAndEveryPeriodWithTheNetworkFigures)
{
    connectivity->current = {ConnectivityKind::vpn, ConnectivityKind::wifi};
    heartbeat().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(heartbeatsDone(1)) << "one at once";
    timers.advance(HeartbeatService::interval - 1ms);
    EXPECT_EQ(heartbeats().size(), 1);
    for (qsizetype sent = 2; sent <= 4; ++sent) {
        timers.advance(sent == 2 ? 1ms : HeartbeatService::interval);
        ASSERT_TRUE(heartbeatsDone(sent));
    }

    for (const RecordedRequest &request : heartbeats()) {
        const HeartbeatBody body = heartbeatBody(request);
        EXPECT_EQ(body.keys, (std::vector<std::string>{"mitgliedernummer", "connection_type",
                                                       "latency_ms", "network_quality"}));
        EXPECT_EQ(body.mitgliedernummer, "M-1001");
        EXPECT_EQ(body.connectionType, "wifi");
        EXPECT_GE(body.latency, 0);
        EXPECT_EQ(body.quality, NetworkInfoService::qualityFor(int(body.latency)));
        EXPECT_EQ(request.header("Authorization"), "Bearer at-1");
    }
    // One successful probe serves the following heartbeats.
    EXPECT_EQ(backend.requestsTo(kProbePath).size(), 1);
    EXPECT_EQ(backend.requestsTo(kProbePath)[0].header("User-Agent"), "KALVORO-Mitglied/1.0");
    EXPECT_TRUE(logged(LogLevel::info).contains("Heartbeat: Starting for M-1001"));
    EXPECT_TRUE(logged(LogLevel::debug).constFirst().startsWith("Heartbeat: OK [wifi "));

    heartbeat().stop();
    timers.advance(HeartbeatService::interval * 3);
    spinFor(50ms);
    EXPECT_EQ(heartbeats().size(), 4);
    EXPECT_TRUE(logged(LogLevel::info).contains("Heartbeat: Stopping"));
}

TEST_F(HeartbeatServiceTest, NothingThatHangsStopsLaterHeartbeats)
{
    struct Case
    {
        const char *name;
        int probeDelayMs;
        int answerDelayMs;
        qint64 expectedLatency; // -1, or 0 for "measured"
    };
    for (const Case &c : {Case{"a probe that never answers", 60'000, 0, -1},
                          Case{"a heartbeat answer that never comes", 0, 60'000, 0}}) {
        SCOPED_TRACE(c.name);
        HeartbeatService::resetForTests();
        NetworkInfoService::resetForTests();
        backend.clearRequests();
        FakeResponse probe = FakeResponse::json("{}");
        probe.delayMs = c.probeDelayMs;
        backend.setRoute("HEAD", kProbePath, probe);
        FakeResponse answer = FakeResponse::json(R"({"success":true})");
        answer.delayMs = c.answerDelayMs;
        backend.setRoute("POST", kHeartbeatPath, answer);

        // Each time the hanging request is out, its limit runs out; the next tick still sends.
        const bool probeHangs = c.probeDelayMs > 0;
        const QString hangingPath = probeHangs ? kProbePath : kHeartbeatPath;
        const auto limit =
            probeHangs ? NetworkInfoService::probeLimit : HeartbeatService::answerLimit;
        heartbeat().start(QStringLiteral("M-1001"));
        for (qsizetype sent = 1; sent <= 3; ++sent) {
            ASSERT_TRUE(waitUntil([&] { return backend.requestsTo(hangingPath).size() == sent; }));
            timers.advance(limit);
            ASSERT_TRUE(heartbeatsDone(sent));
            if (sent < 3)
                timers.advance(HeartbeatService::interval - limit);
        }
        for (const RecordedRequest &request : heartbeats()) {
            const HeartbeatBody body = heartbeatBody(request);
            if (c.expectedLatency < 0) {
                EXPECT_EQ(body.latency, -1);
                EXPECT_EQ(body.quality, "offline");
            } else {
                EXPECT_GE(body.latency, 0);
            }
        }
        heartbeat().stop();
    }
    EXPECT_TRUE(logged(LogLevel::error).constLast().startsWith("Heartbeat: Error sending - "));
}

TEST_F(HeartbeatServiceTest, OutcomesAreLoggedAndTheTimerGoesOn)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        LogLevel level;
        QString logStart;
    };
    const QList<Case> cases = {
        {"refused by the server",
         [&] {
             backend.setRoute("POST", kHeartbeatPath,
                              FakeResponse::json(R"({"success":false,"message":"Unbekannt"})"));
         },
         LogLevel::warning, "Heartbeat: Failed - Unbekannt"},
        {"not JSON",
         [&] { backend.setRoute("POST", kHeartbeatPath, FakeResponse::json("<html>")); },
         LogLevel::error, "Heartbeat: Error sending - "},
        {"breaker open",
         [&] {
             std::function<QCoro::Task<int>()> intercepted = []() -> QCoro::Task<int> {
                 throw NetworkError(
                     NetworkError::Kind::TlsCertificate,
                     QStringLiteral("HandshakeException: CERTIFICATE_VERIFY_FAILED"));
                 co_return 0;
             };
             EXPECT_ANY_THROW(
                 runTask(NetworkResilience::instance().breaker().execute(intercepted)));
         },
         LogLevel::error, "Heartbeat: Error sending - "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeartbeatService::resetForTests();
        LoggerService::instance().resetForTests();
        c.prepare();
        heartbeat().start(QStringLiteral("M-1001"));
        ASSERT_TRUE(waitUntil([&] { return logged(c.level).size() >= 1; }, 5s));
        timers.advance(HeartbeatService::interval);
        ASSERT_TRUE(waitUntil([&] { return logged(c.level).size() >= 2; }, 5s));
        EXPECT_TRUE(logged(c.level)[0].startsWith(c.logStart)) << logged(c.level)[0].toStdString();
        heartbeat().stop();
    }
}

TEST(NetworkInfoServiceGrades, LatencyGivesTheGrade)
{
    const QList<std::pair<int, QString>> cases = {
        {-1, "offline"}, {0, "good"},   {99, "good"},   {100, "medium"},
        {300, "medium"}, {301, "poor"}, {5000, "poor"},
    };
    for (const auto &[latency, grade] : cases)
        EXPECT_EQ(NetworkInfoService::qualityFor(latency), grade) << latency;
}

TEST_F(HeartbeatServiceTest, ConnectionTypeByPrecedenceAndUnknownWhenTheReaderFails)
{
    using K = ConnectivityKind;
    const QList<std::pair<QList<K>, QString>> cases = {
        {{K::wifi}, "wifi"},
        {{K::vpn, K::wifi}, "wifi"},
        {{K::ethernet, K::mobile}, "mobile"},
        {{K::vpn, K::ethernet}, "ethernet"},
        {{K::other, K::vpn}, "vpn"},
        {{K::none}, "none"},
        {{K::bluetooth}, "unknown"},
        {{}, "unknown"},
    };
    auto &info = NetworkInfoService::instance();
    for (const auto &[kinds, type] : cases) {
        connectivity->current = kinds;
        EXPECT_EQ(runTask(info.getConnectionType()), type);
    }
    connectivity->fail = true;
    EXPECT_EQ(runTask(info.getConnectionType()), "unknown");
    PlatformRegistry::instance().remove<Connectivity>();
    EXPECT_EQ(runTask(info.getConnectionType()), "unknown");
    EXPECT_EQ(info.connectionType(), "unknown");
}

TEST_F(HeartbeatServiceTest, ASuccessfulProbeIsReusedForFiveMinutesAndAFailedOneIsNot)
{
    QDateTime now(QDate(2025, 3, 1), QTime(10, 0));
    Clock::setSource([&now] { return now; });
    auto &info = NetworkInfoService::instance();
    const auto probes = [&] { return backend.requestsTo(kProbePath).size(); };

    // An error status still answers: its round trip counts.
    backend.setRoute("HEAD", kProbePath, FakeResponse::json("{}", 500));
    nlohmann::ordered_json first = runTask(info.getNetworkInfo());
    EXPECT_GE(first["latency_ms"].get<int>(), 0);
    EXPECT_EQ(first["timestamp"], "2025-03-01T10:00:00.000");
    EXPECT_EQ(probes(), 1);

    now = now.addSecs(299);
    runTask(info.getNetworkInfo());
    EXPECT_EQ(probes(), 1);
    now = now.addSecs(2);
    runTask(info.getNetworkInfo());
    EXPECT_EQ(probes(), 2);

    // A failed probe is tried again on every call.
    FakeResponse hanging = FakeResponse::json("{}");
    hanging.delayMs = 60'000;
    backend.setRoute("HEAD", kProbePath, hanging);
    now = now.addSecs(301);
    for (const int expectedProbes : {3, 4}) {
        QCoro::Task<nlohmann::ordered_json> reading = info.getNetworkInfo();
        ASSERT_TRUE(waitUntil([&] { return probes() == expectedProbes; }));
        timers.advance(NetworkInfoService::probeLimit);
        const nlohmann::ordered_json read = runTask(std::move(reading));
        EXPECT_EQ(read["latency_ms"], -1);
        EXPECT_EQ(read["quality"], "offline");
    }
    Clock::reset();
}
