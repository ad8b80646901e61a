#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/session/ticket_notification_service.h"
#include "support/fake_desktop_notifications.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace ticket_notification_service_test {

const QString kPollPath = QStringLiteral("/api/tickets/poll_notifications_member.php");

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

class TicketNotificationServiceTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        PlatformRegistry::instance().set<DesktopNotifications>(notifier);
        backend.setRoute("POST", kPollPath, FakeResponse::json(R"({"success":true,"count":0})"));
        QObject::connect(&service(), &TicketNotificationService::notificationStream, &backend,
                         [this](int count) { counts.append(count); });
    }

    void TearDown() override
    {
        MemberSessionFixture::TearDown();
        PlatformRegistry::instance().remove<DesktopNotifications>();
    }

    static TicketNotificationService &service() { return TicketNotificationService::instance(); }

    QList<RecordedRequest> polls() const { return backend.requestsTo(kPollPath); }

    // Waits until `count` polls went out and gives the last one time to end.
    bool pollsDone(qsizetype count)
    {
        const bool sent = waitUntil([&] { return polls().size() >= count; }, 5s);
        spinFor(30ms);
        return sent;
    }

    QList<TicketNotice> shown() const
    {
        QList<TicketNotice> all;
        for (const auto &notice : notifier->posted) {
            EXPECT_TRUE(notice.payload.isEmpty());
            all.append({notice.id, notice.title, notice.body});
        }
        return all;
    }

    ManualTimers timers;
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
    QList<int> counts;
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
        TicketNotificationService::resetForTests();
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
    for (const std::optional<QString> &key :
         {std::optional<QString>(deviceKey), std::optional<QString>()}) {
        SCOPED_TRACE(key.value_or("no device key").toStdString());
        TicketNotificationService::resetForTests();
        backend.clearRequests();
        DeviceKeyService::instance().setDeviceKeyForTests(key);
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
        EXPECT_EQ(poll.header("X-Device-Key"), key.value_or(QString()).toUtf8());
    }
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::currentMitgliedernummer).toString(),
              QStringLiteral("M-1001"));
}

TEST_F(TicketNotificationServiceTest, PollsEveryIntervalUntilStopped)
{
    runTask(service().start(QStringLiteral("M-1001")));
    ASSERT_EQ(polls().size(), 1);
    timers.advance(TicketNotificationService::pollInterval - 1ms);
    EXPECT_EQ(polls().size(), 1);
    timers.advance(1ms);
    ASSERT_TRUE(pollsDone(2));
    timers.advance(TicketNotificationService::pollInterval);
    ASSERT_TRUE(pollsDone(3));

    // Another member while running changes nothing; the next poll is still for the first.
    runTask(service().start(QStringLiteral("B-2")));
    timers.advance(TicketNotificationService::pollInterval);
    ASSERT_TRUE(pollsDone(4));
    EXPECT_EQ(polls().constLast().body, R"({"mitgliedernummer":"M-1001"})");

    service().stop();
    timers.advance(TicketNotificationService::pollInterval * 4);
    spinFor(50ms);
    EXPECT_EQ(polls().size(), 4);
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::currentMitgliedernummer).toString(),
              QStringLiteral("M-1001"));
}

TEST_F(TicketNotificationServiceTest, APollNeverOverlapsItselfAndAHangingOneEndsAtItsLimit)
{
    FakeResponse hanging = FakeResponse::json(R"({"success":true,"count":0})");
    hanging.delayMs = 60'000;
    backend.setRoute("POST", kPollPath, hanging);

    QCoro::Task<> starting = service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitUntil([&] { return polls().size() == 1; }));
    // Ticks while the poll hangs send nothing beside it.
    timers.advance(TicketNotificationService::requestLimit - 1ms);
    spinFor(50ms);
    EXPECT_EQ(polls().size(), 1);
    // At its limit the poll is given up; the polling goes on.
    timers.advance(1ms);
    runTask(std::move(starting));
    EXPECT_TRUE(service().isRunning());
    timers.advance(TicketNotificationService::pollInterval);
    ASSERT_TRUE(waitUntil([&] { return polls().size() == 2; }));
}

TEST_F(TicketNotificationServiceTest, StopDuringTheFirstPollEndsThePolling)
{
    FakeResponse slow = FakeResponse::json(R"({"success":true,"count":0})");
    slow.delayMs = 300;
    backend.setRoute("POST", kPollPath, slow);
    QCoro::Task<> starting = service().start(QStringLiteral("M-1001"));
    ASSERT_TRUE(waitUntil([&] { return polls().size() == 1; }, 5s));
    service().stop();
    runTask(std::move(starting));
    timers.advance(TicketNotificationService::pollInterval * 5);
    spinFor(50ms);
    EXPECT_EQ(polls().size(), 1);
    EXPECT_FALSE(service().isRunning());
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(TicketNotificationServiceTest, WithoutATokenPollsAreSkippedUntilOneArrives)
{
    runTask(ApiService::instance().clearTokens());
    runTask(service().start(QStringLiteral("M-1001")));
    timers.advance(TicketNotificationService::pollInterval * 3);
    spinFor(50ms);
    EXPECT_TRUE(polls().isEmpty());

    runTask(ApiService::instance().saveTokens(QStringLiteral("at-2"), QStringLiteral("rt-2"),
                                              QStringLiteral("M-1001")));
    timers.advance(TicketNotificationService::pollInterval);
    ASSERT_TRUE(waitUntil([&] { return !polls().isEmpty(); }, 5s));
    EXPECT_EQ(polls()[0].header("Authorization"), "Bearer at-2");
}

TEST(TicketNotificationAnswerReading, ReadsTheCountAndTheNoticesUpToTheFirstUnreadableOne)
{
    using Notice = TicketNotificationAnswer::Notice;
    const struct
    {
        const char *name;
        const char *json;
        qint64 count;
        QList<Notice> notices;
        const char *unreadable;
    } cases[] = {
        {"no success", R"({"success":false,"count":2,"notifications":[{"title":"x"}]})", 0, {}, ""},
        {"not an object", R"([1,2])", 0, {}, ""},
        {"count as text", R"({"success":1,"count":"2"})", 2, {}, ""},
        {"count missing", R"({"success":true,"notifications":[{"title":"x"}]})", 0, {}, ""},
        {"count negative",
         R"({"success":true,"count":-1,"notifications":[{"title":"x"}]})",
         0,
         {},
         ""},
        {"count not a number",
         R"({"success":true,"count":"viele"})",
         0,
         {},
         "\"count\" is not a number"},
        {"notifications not a list",
         R"({"success":true,"count":1,"notifications":{}})",
         0,
         {},
         "\"notifications\" is not a list"},
        {"ids and defaults",
         R"({"success":true,"count":3,"notifications":[{"title":"a","message":"m","ticket_id":)"
         R"(2345},{"ticket_id":"7"},{"title":"c","ticket_id":0}]})",
         3,
         {{1345, "a", "m"}, {1007, "Neue Benachrichtigung", ""}, {1000, "c", ""}},
         ""},
        {"an element that is no object",
         R"({"success":true,"count":3,"notifications":[{"title":"a"},"kaputt",{"title":"c"}]})",
         3,
         {{1000, "a", ""}},
         "a notification is not an object"},
        {"a message that is no text",
         R"({"success":true,"count":2,"notifications":[{"title":"a","message":5}]})",
         2,
         {},
         "\"message\" is not a text"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TicketNotificationAnswer answer =
            TicketNotificationAnswer::read(nlohmann::ordered_json::parse(c.json));
        EXPECT_EQ(answer.count, c.count);
        EXPECT_EQ(answer.notices, c.notices);
        EXPECT_EQ(answer.unreadable, QString::fromUtf8(c.unreadable));
    }
}
