#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/session/ticket_notification_service.h"
#include "support/backend_environment.h"
#include "support/fake_desktop_notifications.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace ticket_notification_service_test {

const QString kPollPath = QStringLiteral("/api/tickets/poll_notifications_member.php");
constexpr auto kInterval = 150ms;
constexpr auto kLimit = 1s;

struct TicketNotice
{
    int id;
    QString title;
    QString body;
    bool operator==(const TicketNotice &) const = default;
};

void PrintTo(const TicketNotice &notice, std::ostream *out)
{
    *out << notice.id << " \"" << notice.title.toStdString() << "\" / \""
         << notice.body.toStdString() << '"';
}

struct TicketAnswerCase
{
    const char *name;
    FakeResponse answer;
    QList<TicketNotice> notices;
    QList<int> counts;
};

void PrintTo(const TicketAnswerCase &c, std::ostream *out)
{
    *out << c.name;
}

} // namespace ticket_notification_service_test

using namespace ticket_notification_service_test;

class TicketNotificationServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        PlatformRegistry::instance().set<DesktopNotifications>(notifier);
        ApiService::resetForTests();
        runTask(ApiService::instance().saveTokens(QStringLiteral("at-1"), QStringLiteral("rt-1"),
                                                  QStringLiteral("M-1001")));
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        resetService();
        backend.setRoute("POST", kPollPath, FakeResponse::json(R"({"success":true,"count":0})"));
        QObject::connect(&service(), &TicketNotificationService::notificationStream, &backend,
                         [this](int count) { counts.append(count); });
        clock.start();
        QObject::connect(&backend, &FakeBackend::requestReceived, &backend,
                         [this](const RecordedRequest &request) {
                             if (request.path == kPollPath)
                                 pollTimes.append(clock.elapsed());
                         });
    }

    void TearDown() override
    {
        TicketNotificationService::resetForTests();
        spinFor(50ms);
        PlatformRegistry::instance().remove<DesktopNotifications>();
        DeviceKeyService::resetForTests();
        ApiService::resetForTests();
        environment.reset();
    }

    static TicketNotificationService &service() { return TicketNotificationService::instance(); }

    static void resetService()
    {
        TicketNotificationService::resetForTests();
        service().setTimingForTests(kInterval, kLimit);
    }

    QList<RecordedRequest> polls() const { return backend.requestsTo(kPollPath); }

    QList<TicketNotice> shown() const
    {
        QList<TicketNotice> all;
        for (const auto &notice : notifier->posted) {
            EXPECT_TRUE(notice.payload.isEmpty());
            all.append({notice.id, notice.title, notice.body});
        }
        return all;
    }

    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
    QList<int> counts;
    QElapsedTimer clock;
    QList<qint64> pollTimes;
};

TEST_F(TicketNotificationServiceTest, EachNotificationBecomesANoticeAndTheCountIsPublished)
{
    const QList<TicketAnswerCase> cases = {
        {"count 2 with four notifications",
         FakeResponse::json(R"({"success":true,"count":2,"notifications":[)"
                            R"({"title":"Drucker","message":"Erledigt","ticket_id":1234},)"
                            R"({"title":"Alt","message":"m","ticket_id":5000},)"
                            R"({"message":"ohne Titel","ticket_id":"77"},)"
                            R"({"title":"Keine Nummer","ticket_id":"abc"}]})"),
         {{1234, "Drucker", "Erledigt"},
          {1000, "Alt", "m"},
          {1077, "Neue Benachrichtigung", "ohne Titel"},
          {1000, "Keine Nummer", ""}},
         {2}},
        {"ticket ids zero, negative and none",
         FakeResponse::json(R"({"success":true,"count":"3","notifications":[)"
                            R"({"title":"a","ticket_id":0},{"title":"b","ticket_id":-5},)"
                            R"({"title":"c","ticket_id":null}]})"),
         {{1000, "a", ""}, {1000, "b", ""}, {1000, "c", ""}},
         {3}},
        {"count 0",
         FakeResponse::json(R"({"success":true,"count":0,"notifications":[{"title":"x"}]})"),
         {},
         {}},
        {"no success",
         FakeResponse::json(R"({"success":false,"count":1,"notifications":[{"title":"x"}]})"),
         {},
         {}},
        {"status 500",
         FakeResponse::json(R"({"success":true,"count":1,"notifications":[{"title":"x"}]})", 500),
         {},
         {}},
        {"not JSON", FakeResponse::json("<html>Wartung</html>"), {}, {}},
        {"count not a number",
         FakeResponse::json(R"({"success":true,"count":"viele","notifications":[{"title":"x"}]})"),
         {},
         {}},
        {"an element that is not an object stops the rest",
         FakeResponse::json(R"({"success":true,"count":3,"notifications":[)"
                            R"({"title":"erste","ticket_id":1},"kaputt",{"title":"dritte"}]})"),
         {{1001, "erste", ""}},
         {3}},
        {"a title that is not a text stops the rest",
         FakeResponse::json(R"({"success":true,"count":2,"notifications":[)"
                            R"({"title":7},{"title":"zweite"}]})"),
         {},
         {2}},
    };
    for (const TicketAnswerCase &c : cases) {
        SCOPED_TRACE(c.name);
        resetService();
        notifier->posted.clear();
        counts.clear();
        backend.enqueue("POST", kPollPath, c.answer);
        runTask(service().start(QStringLiteral("M-1001")));
        EXPECT_EQ(shown(), c.notices);
        EXPECT_EQ(counts, c.counts);
    }
}

TEST_F(TicketNotificationServiceTest, PollsWithTheHeadersAndBodyAndRemembersTheMember)
{
    for (const std::optional<QString> &deviceKey :
         {std::optional<QString>(QStringLiteral("dk-4711")), std::optional<QString>()}) {
        SCOPED_TRACE(deviceKey.value_or("no device key").toStdString());
        resetService();
        backend.clearRequests();
        DeviceKeyService::instance().setDeviceKeyForTests(deviceKey);
        runTask(service().start(QStringLiteral("M-1001")));

        ASSERT_EQ(polls().size(), 1);
        const RecordedRequest poll = polls()[0];
        EXPECT_EQ(poll.method, "POST");
        EXPECT_EQ(poll.body, R"({"mitgliedernummer":"M-1001"})");
        EXPECT_TRUE(poll.header("Content-Type").startsWith("application/json"));
        EXPECT_EQ(poll.header("User-Agent"), "KALVORO-Mitglieder-Android/1.0");
        EXPECT_EQ(poll.header("Authorization"), "Bearer at-1");
        // Sent also without a key, then empty.
        EXPECT_TRUE(poll.hasHeader("X-Device-Key"));
        EXPECT_EQ(poll.header("X-Device-Key"), deviceKey.value_or(QString()).toUtf8());
    }
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::currentMitgliedernummer).toString(),
              QStringLiteral("M-1001"));
}

TEST_F(TicketNotificationServiceTest, PollsEveryIntervalUntilStopped)
{
    runTask(service().start(QStringLiteral("M-1001")));
    ASSERT_TRUE(waitUntil([&] { return pollTimes.size() >= 4; }, 5s));
    for (qsizetype i = 1; i < pollTimes.size(); ++i)
        EXPECT_GE(pollTimes[i] - pollTimes[i - 1], kInterval.count() - 30);

    // Another member while running changes nothing; the next poll is still for the first.
    runTask(service().start(QStringLiteral("B-2")));
    const qsizetype before = polls().size();
    ASSERT_TRUE(waitUntil([&] { return polls().size() > before; }, 5s));
    EXPECT_EQ(polls().constLast().body, R"({"mitgliedernummer":"M-1001"})");

    service().stop();
    spinFor(50ms);
    const qsizetype atStop = polls().size();
    spinFor(kInterval * 4);
    EXPECT_EQ(polls().size(), atStop);
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::currentMitgliedernummer).toString(),
              QStringLiteral("M-1001"));
}

TEST_F(TicketNotificationServiceTest, APollNeverOverlapsItselfAndAHangingOneEndsAtItsLimit)
{
    struct Case
    {
        const char *name;
        int answerDelayMs;
        // Each request goes out only after the previous one ended: answered or given up.
        qint64 minimumGapMs;
    };
    for (const Case &c : {Case{"slow answers", 500, 500},
                          Case{"answers that never come", 60'000, qint64(kLimit.count())}}) {
        SCOPED_TRACE(c.name);
        resetService();
        pollTimes.clear();
        FakeResponse slow = FakeResponse::json(R"({"success":true,"count":0})");
        slow.delayMs = c.answerDelayMs;
        backend.setRoute("POST", kPollPath, slow);

        auto starting = service().start(QStringLiteral("M-1001"));
        ASSERT_TRUE(waitUntil([&] { return pollTimes.size() >= 3; }, 10s));
        for (qsizetype i = 1; i < pollTimes.size(); ++i)
            EXPECT_GE(pollTimes[i] - pollTimes[i - 1], c.minimumGapMs - 30);
    }
}

TEST_F(TicketNotificationServiceTest, StopDuringTheFirstPollEndsThePolling)
{
    FakeResponse slow = FakeResponse::json(R"({"success":true,"count":0})");
    slow.delayMs = 300;
    backend.setRoute("POST", kPollPath, slow);
    auto starting = service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitUntil([&] { return polls().size() == 1; }, 5s));
    service().stop();
    spinFor(kInterval * 5);
    EXPECT_EQ(polls().size(), 1);
    EXPECT_FALSE(service().isRunning());
}

TEST_F(TicketNotificationServiceTest, WithoutATokenPollsAreSkippedUntilOneArrives)
{
    runTask(ApiService::instance().clearTokens());
    runTask(service().start(QStringLiteral("M-1001")));
    spinFor(kInterval * 3);
    EXPECT_TRUE(polls().isEmpty());

    runTask(ApiService::instance().saveTokens(QStringLiteral("at-2"), QStringLiteral("rt-2"),
                                              QStringLiteral("M-1001")));
    ASSERT_TRUE(waitUntil([&] { return !polls().isEmpty(); }, 5s));
    EXPECT_EQ(polls()[0].header("Authorization"), "Bearer at-2");
}
