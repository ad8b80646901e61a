#include "fake_backend.h"
#include "services/core/app_settings.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/diagnostic_service.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_battery.h"
#include "support/fake_storage.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;

// The diagnostics against the fake backend over real TLS, with a battery the test sets.
class DiagnosticServiceTest : public ::testing::Test
{
protected:
    static constexpr const char *kPath = "/api/diagnostic/log.php";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        backend.setRoute("POST", path(), FakeResponse::json("{\"success\":true}"));
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        DiagnosticService::resetForTests();
        battery->level = 0;
        battery->state = BatteryState::connectedNotCharging;
        PlatformRegistry::instance().set<Battery>(battery);
    }

    void TearDown() override
    {
        DiagnosticService::resetForTests();
        PlatformRegistry::instance().remove<Battery>();
        Clock::reset();
        environment.reset();
    }

    static QString path() { return QString::fromLatin1(kPath); }
    static DiagnosticService &service() { return DiagnosticService::instance(); }

    QList<RecordedRequest> reports() const { return backend.requestsTo(path()); }
    json report(int index) const { return json::parse(reports().value(index).body.toStdString()); }
    bool waitForReports(qsizetype count, std::chrono::milliseconds limit = 10s) const
    {
        return waitUntil([&] { return reports().size() >= count; }, limit);
    }

    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeBattery> battery = std::make_shared<FakeBattery>();
};

TEST_F(DiagnosticServiceTest, AStartReportsAtOnceWhatTheUserMaySee)
{
    const QDateTime now(QDate(2025, 3, 1), QTime(14, 5, 9, 123));
    Clock::setFixed(now);
    service().setScreen(QStringLiteral("welcome"));
    runTask(service().start());
    ASSERT_TRUE(waitForReports(1));

    const QString id =
        storage.preferences->values.value(PreferenceKeys::diagnosticAnonymousId).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(id).hasMatch())
        << id.toStdString();
    json expected;
    expected["timestamp"] = "2025-03-01T14:05:09.123";
    expected["anonymous_id"] = id.toStdString();
    expected["user_role"] = nullptr;
    expected["app_state"] = "running";
    expected["last_screen"] = "welcome";
    expected["session_start"] = "2025-03-01T14:05:09.123";
    expected["session_duration_seconds"] = 0;
    expected["is_connected"] = false;
    expected["platform"] = "macos";
    expected["platform_version"] = report(0)["platform_version"];
    expected["locale"] = QLocale::system().name().toStdString();
    expected["battery_level"] = 0;
    expected["battery_state"] = "connected_not_charging";
    expected["recent_errors"] = json::array();
    expected["recent_actions"] = json::array({"[2025-03-01T14:05:09.123] screen:welcome"});
    expected["memory_usage"] = json{{"pid", QCoreApplication::applicationPid()}};
    EXPECT_EQ(report(0).dump(), expected.dump());
    EXPECT_FALSE(report(0)["platform_version"].get<std::string>().empty());
    EXPECT_EQ(reports()[0].header("User-Agent"), "KALVORO-Mitglieder-macos/1.0");
    // Nothing that names the member or the device.
    EXPECT_FALSE(reports()[0].hasHeader("X-Device-Key"));
    EXPECT_FALSE(reports()[0].hasHeader("Authorization"));
}

TEST_F(DiagnosticServiceTest, ReportsRepeatAndEachStartBeginsANewPeriod)
{
    ManualTimers timers;
    constexpr auto period = DiagnosticService::reportInterval;
    runTask(service().start());
    ASSERT_TRUE(waitForReports(1));
    service().setUser(QStringLiteral("mitglied"));
    timers.advance(period / 2);

    runTask(service().start());
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(report(1)["user_role"], nullptr); // the role belongs to one session

    service().setUser(QStringLiteral("mitglied"));
    // The first start's period is over; the second one's runs from its own start.
    timers.advance(period - 1ms);
    spinFor(100ms);
    EXPECT_EQ(reports().size(), 2);
    timers.advance(1ms);
    ASSERT_TRUE(waitForReports(3));
    timers.advance(period);
    ASSERT_TRUE(waitForReports(4));
    EXPECT_EQ(report(2)["user_role"], "mitglied");
    // The anonymous id stays for the life of the installation.
    EXPECT_EQ(report(0)["anonymous_id"], report(3)["anonymous_id"]);
}

TEST_F(DiagnosticServiceTest, TheReportCarriesTheOldestTenOfTheLastTwentyActions)
{
    for (int i = 1; i <= 25; ++i)
        service().setScreen(QStringLiteral("s%1").arg(i));
    ASSERT_EQ(service().recentActions().size(), 20);
    runTask(service().start());
    ASSERT_TRUE(waitForReports(1));
    const json actions = report(0)["recent_actions"];
    ASSERT_EQ(actions.size(), 10u);
    EXPECT_TRUE(QString::fromStdString(actions[0]).endsWith(QStringLiteral("] screen:s6")));
    EXPECT_TRUE(QString::fromStdString(actions[9]).endsWith(QStringLiteral("] screen:s15")));
    EXPECT_EQ(report(0)["last_screen"], "s25");
}

TEST_F(DiagnosticServiceTest, AStoredIdIsKeptAndAnEmptyOneReplaced)
{
    const QString kept = QStringLiteral("0123456789abcdef0123456789abcdef");
    for (const QString &stored : {kept, QString()}) {
        DiagnosticService::resetForTests();
        backend.clearRequests();
        storage.preferences->values.insert(PreferenceKeys::diagnosticAnonymousId, stored);
        runTask(service().start());
        ASSERT_TRUE(waitForReports(1));
        const QString sent = QString::fromStdString(report(0)["anonymous_id"]);
        EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::diagnosticAnonymousId), sent);
        if (stored.isEmpty())
            EXPECT_EQ(sent.size(), 32);
        else
            EXPECT_EQ(sent, kept);
    }
}

TEST_F(DiagnosticServiceTest, WithoutABatteryReadingTheReportStillGoes)
{
    enum class Reading { noBattery, failing, noReader };
    for (Reading reading : {Reading::noBattery, Reading::failing, Reading::noReader}) {
        backend.clearRequests();
        battery->level = reading == Reading::noBattery ? -1 : 50;
        battery->failLevel = reading == Reading::failing;
        if (reading == Reading::noReader)
            PlatformRegistry::instance().remove<Battery>();
        runTask(service().start());
        ASSERT_TRUE(waitForReports(1));
        EXPECT_EQ(report(0)["battery_level"], -1);
        EXPECT_EQ(report(0)["battery_state"], "error");
    }
}

TEST_F(DiagnosticServiceTest, AnUnreadablePreferencesStoreStartsNothing)
{
    storage.preferences->failReads = true;
    runTask(service().start());
    spinFor(200ms);
    EXPECT_FALSE(service().isReporting());
    EXPECT_TRUE(reports().isEmpty());
}
