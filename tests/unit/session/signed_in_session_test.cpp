// The signed-in member's session without a page: what it starts, counts and stops, against the
// fake backend over TLS and its chat socket, on manual timers.
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "l10n/app_localizations.h"
#include "services/api/api_service.h"
#include "services/appointments/termin_service.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/platform_registry.h"
#include "services/session/heartbeat_service.h"
#include "services/session/signed_in_session.h"
#include "services/session/ticket_notification_service.h"
#include "services/tickets/ticket_service.h"
#include "support/dashboard_routes.h"
#include "support/fake_app_version.h"
#include "support/fake_desktop_notifications.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "support/signed_in_day_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace routes = dashboard_routes;

class SignedInSessionTest : public SignedInDayFixture
{
protected:
    void TearDown() override
    {
        session.reset();
        spinFor(20ms);
        SignedInDayFixture::TearDown();
    }

    SignedInSession &open(const QString &status = QStringLiteral("active"))
    {
        session = std::make_unique<SignedInSession>(loginMember(status));
        session->start();
        return *session;
    }

    std::unique_ptr<SignedInSession> session;
};

TEST_F(SignedInSessionTest, StartingRunsTheServicesAndJoinsTheSupportConversation)
{
    open(QStringLiteral("neu"));
    EXPECT_EQ(session->daysRemaining(), 30); // until the status answer
    EXPECT_TRUE(session->isNewAccount());
    ASSERT_TRUE(joined());
    ASSERT_TRUE(waitUntil([&] {
        return count(routes::kProfile) == 1 && count(routes::kTermine) == 1
               && count(routes::kHeartbeat) >= 1 && count(routes::kTicketPoll) >= 1
               && count(routes::kPushToken) >= 1 && session->daysRemaining() == 8;
    }));
    EXPECT_EQ(count(routes::kAccountStatus), 1);
    EXPECT_EQ(count(routes::kChatStart), 1);
    EXPECT_EQ(session->supportConversationId(), 77);
    // "auth" goes first; the join only after the answer of start.php.
    const QStringList frames = backend.chat().allFrames();
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_EQ(FakeChatServer::typeOf(frames.first()), "auth");
    EXPECT_EQ(session->fee(), SignedInSession::Fee::Pending);
    EXPECT_EQ(session->beitragJahr(), 2025);
    // Once the version is known: the member's log upload and the security-event reporter.
    EXPECT_TRUE(waitUntil([&] {
        return LoggerService::instance().isUploadScheduled()
               && SecurityEventReporter::instance().isStarted();
    }));
    EXPECT_EQ(LoggerService::instance().mitgliedernummer(), memberNumber);
    EXPECT_EQ(LoggerService::instance().appVersion(), QStringLiteral("1.4.2"));
}

TEST_F(SignedInSessionTest, OnlyANewAccountAsksForItsStatus)
{
    open(QStringLiteral("active"));
    ASSERT_TRUE(joined());
    ASSERT_TRUE(waitUntil([&] { return session->fee() != SignedInSession::Fee::Loading; }));
    spinFor(50ms);
    EXPECT_EQ(count(routes::kAccountStatus), 0);
    EXPECT_FALSE(session->isNewAccount());
}

TEST_F(SignedInSessionTest, StaffMessagesCountAndTheMembersOwnDoNot)
{
    open();
    ASSERT_TRUE(joined());
    const int connection = backend.chat().openConnections().value(0);
    for (int id = 1; id <= 3; ++id)
        backend.chat().send(connection, staffMessage(id, QStringLiteral("S0001")));
    backend.chat().send(connection, staffMessage(4, memberNumber)); // the member's own
    ASSERT_TRUE(waitUntil([&] { return session->unreadMessages() == 3; }));
    spinFor(30ms);
    EXPECT_EQ(session->unreadMessages(), 3);
    session->clearUnreadMessages();
    EXPECT_EQ(session->unreadMessages(), 0);

    // The live chat's own join replaced the session's: closing it joins again.
    backend.chat().clearRecords();
    session->rejoinSupportConversation();
    EXPECT_TRUE(joined());
}

TEST_F(SignedInSessionTest, TicketNoticesGrowTheCountAndAreAnnounced)
{
    // Two notices wait at the first poll.
    backend.setRoute("POST", routes::kTicketPoll,
                     FakeResponse::json(R"({"success":true,"count":2})"));
    QList<int> announced;
    open();
    QObject::connect(session.get(), &SignedInSession::ticketNotices, session.get(),
                     [&](int count) { announced << count; });
    ASSERT_TRUE(waitUntil([&] { return session->unreadTicketNotifications() == 2; }));
    EXPECT_EQ(announced, QList<int>{2});
    session->clearUnreadTicketNotifications();
    EXPECT_EQ(session->unreadTicketNotifications(), 0);
}

TEST_F(SignedInSessionTest, RisingAppointmentCountsRaiseExactlyTwoNotices)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return count(routes::kTermine) == 1; }));
    for (int pending : {2, 3, 5, 4}) {
        backend.setRoute("GET", routes::kTermine,
                         FakeResponse::json(routes::termineAnswer(pending)));
        const qsizetype before = count(routes::kTermine);
        timers.advance(SignedInSession::terminCountInterval);
        ASSERT_TRUE(waitUntil([&] { return session->pendingTerminCount() == pending; }));
        EXPECT_EQ(count(routes::kTermine), before + 1);
    }
    spinFor(30ms);
    QStringList said;
    for (const auto &notice : notifier->posted)
        if (notice.id == 8)
            said.append(notice.body);
    EXPECT_EQ(said, (QStringList{"Sie haben einen neuen Termin.", "Sie haben 2 neue Termine."}));

    // A failure answer keeps the count and raises nothing.
    backend.setRoute("GET", routes::kTermine, FakeResponse::json(R"({"success":false})"));
    timers.advance(SignedInSession::terminCountInterval);
    spinFor(50ms);
    EXPECT_EQ(session->pendingTerminCount(), 4);
}

TEST_F(SignedInSessionTest, APauseStopsTheCountsButNotTheHeartbeatOrTheTicketNotices)
{
    open();
    ASSERT_TRUE(
        waitUntil([&] { return count(routes::kTermine) == 1 && count(routes::kHeartbeat) >= 1; }));
    spinFor(30ms);
    int paused = 0;
    int resumed = 0;
    QObject::connect(session.get(), &SignedInSession::paused, session.get(), [&] { ++paused; });
    QObject::connect(session.get(), &SignedInSession::resumed, session.get(), [&] { ++resumed; });
    AppLifecycle::instance().setState(AppLifecycle::State::Paused);
    EXPECT_EQ(paused, 1);
    const qsizetype termine = count(routes::kTermine);
    const qsizetype validates = count(routes::kValidate);
    const qsizetype heartbeats = count(routes::kHeartbeat);
    const qsizetype polls = count(routes::kTicketPoll);
    // 130 s in steps that let each request come back before its time limit.
    for (int minute = 1; minute <= 2; ++minute) {
        timers.advance(60s);
        ASSERT_TRUE(waitUntil([&] {
            return count(routes::kHeartbeat) >= heartbeats + minute
                   && count(routes::kTicketPoll) >= polls + minute;
        }));
        spinFor(30ms);
    }
    timers.advance(10s);
    spinFor(30ms);
    EXPECT_EQ(count(routes::kTermine), termine);
    EXPECT_EQ(count(routes::kValidate), validates);
    EXPECT_GE(count(routes::kHeartbeat), heartbeats + 2);
    EXPECT_GE(count(routes::kTicketPoll), polls + 2);
    EXPECT_FALSE(session->isTerminCountRunning());

    AppLifecycle::instance().setState(AppLifecycle::State::Resumed);
    EXPECT_EQ(resumed, 1);
    ASSERT_TRUE(waitUntil([&] { return count(routes::kTermine) == termine + 1; }));
    spinFor(30ms);
    EXPECT_EQ(count(routes::kValidate), validates); // no device validation at the restore
    timers.advance(59s);
    spinFor(20ms);
    EXPECT_EQ(count(routes::kTermine), termine + 1);
    timers.advance(1s);
    EXPECT_TRUE(waitUntil([&] { return count(routes::kTermine) == termine + 2; }));
    EXPECT_TRUE(session->isDeviceDataRunning());
    EXPECT_TRUE(session->isPaymentCheckRunning());
}

TEST_F(SignedInSessionTest, AFailedFeeLoadIsNoPendingFee)
{
    backend.setRoute("POST", routes::kProfile, FakeResponse::json(R"({"success":false})"));
    open();
    ASSERT_TRUE(waitUntil([&] { return session->fee() != SignedInSession::Fee::Loading; }));
    EXPECT_EQ(session->fee(), SignedInSession::Fee::Failed);
}

TEST_F(SignedInSessionTest, StartingHandsTheNoticeTextsAndWritesThePreferenceStrings)
{
    open();
    const QMap<QString, QVariant> &values = storage.preferences->values;
    ASSERT_TRUE(waitUntil([&] { return values.size() >= 8; }));
    EXPECT_EQ(values.value("l10n_notifNewMessageFrom").toString(), "Neue Nachricht von");
    EXPECT_EQ(values.value("l10n_notifReconnecting").toString(), "Fehler beim Verbinden");
    EXPECT_EQ(values.value("l10n_notifWaitingLogin").toString(), "Wird geladen...");
    EXPECT_EQ(values.value("l10n_unknown").toString(), "Unbekannt");
    for (const char *key : {"l10n_notifUrgentPrefix", "l10n_notifIncomingCall",
                            "l10n_notifCallingYou", "l10n_notifConnected"})
        EXPECT_TRUE(values.contains(QString::fromLatin1(key))) << key;
}

TEST_F(SignedInSessionTest, StoppingEndsTheServicesButLeavesTheChatOpen)
{
    open();
    ASSERT_TRUE(joined());
    ASSERT_TRUE(
        waitUntil([&] { return HeartbeatService::instance(ApiService::instance()).isRunning(); }));
    session->stop();
    EXPECT_FALSE(session->isRunning());
    EXPECT_FALSE(HeartbeatService::instance(ApiService::instance()).isRunning());
    EXPECT_FALSE(TicketNotificationService::instance().isRunning());
    EXPECT_FALSE(session->isTerminCountRunning());
    EXPECT_TRUE(ChatService::instance().isConnected());
    // A request already on its way when the session stopped still lands: count from when the
    // backend has seen nothing new for a few turns.
    qsizetype termine = count(routes::kTermine);
    qsizetype heartbeats = count(routes::kHeartbeat);
    for (int quiet = 0, turns = 0; quiet < 3 && turns < 40; ++turns) {
        spinFor(50ms);
        const qsizetype termineNow = count(routes::kTermine);
        const qsizetype heartbeatsNow = count(routes::kHeartbeat);
        quiet = termineNow == termine && heartbeatsNow == heartbeats ? quiet + 1 : 0;
        termine = termineNow;
        heartbeats = heartbeatsNow;
    }
    timers.advance(5min);
    spinFor(30ms);
    EXPECT_EQ(count(routes::kTermine), termine);
    EXPECT_EQ(count(routes::kHeartbeat), heartbeats);
}

// A still session (the gallery's) runs nothing and shows what it is given.
TEST_F(SignedInSessionTest, AStillSessionRunsNothing)
{
    LoginMember member;
    member.name = QStringLiteral("Erika Muster");
    member.mitgliedernummer = memberNumber;
    member.status = QStringLiteral("neu");
    SignedInSession still(member, SignedInSession::Mode::Still);
    still.start();
    SignedInSession::Shown shown;
    shown.daysRemaining = 7;
    shown.pendingTerminCount = 12;
    shown.fee = SignedInSession::Fee::Paid;
    still.showState(shown);
    spinFor(50ms);
    EXPECT_FALSE(still.isRunning());
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(backend.chat().connectionCount(), 0);
    EXPECT_EQ(still.daysRemaining(), 7);
    EXPECT_EQ(still.pendingTerminCount(), 12);
    EXPECT_EQ(still.fee(), SignedInSession::Fee::Paid);
}
