/*
 * Runs the member dashboard as a whole, from sign-in through MemberSessionRoot to logout, against
 * a fake backend, a fake chat server and timers that the tests advance by hand. Each fixture test
 * calls open(), which builds a window with a navigator and signs a member in. Answers arrive
 * through the event loop, so results are awaited with waitUntil, and a route that should shape the
 * first answers is set before open(). Counting the requests per route shows what still polls and
 * what has stopped. The session root and the lifecycle state are shared by the process, so
 * teardown has to put the session away again.
 */
#include "app/member_session_root.h"
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "l10n/app_localizations.h"
#include "screens/dashboard/dashboard_notifications_dialog.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/api/api_service.h"
#include "services/appointments/termin_service.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/platform_registry.h"
#include "services/session/heartbeat_service.h"
#include "services/session/signed_in_session.h"
#include "services/session/ticket_notification_service.h"
#include "services/tickets/ticket_service.h"
#include "support/dashboard_routes.h"
#include "support/fake_app_updates.h"
#include "support/fake_app_version.h"
#include "support/fake_desktop_notifications.h"
#include "support/fake_welcome_diagnostics.h"
#include "support/keyboard_walk.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/signed_in_day_fixture.h"
#include "widgets/appointments/member_calendar_view.h"
#include "widgets/dashboard/beitrag_card.h"
#include "widgets/dashboard/mitglied_app_bar.h"
#include "widgets/dashboard/trial_warning_banner.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/theme.h"
#include "widgets/tickets/tickets_section.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace routes = dashboard_routes;

class MitgliedDashboardTest : public SignedInDayFixture
{
protected:
    void SetUp() override
    {
        SignedInDayFixture::SetUp();
        // Notes the manual clock's time at each update check, so that a test can prove when it ran
        // and not only that it did.
        QObject::connect(&updates, &FakeAppUpdates::checkedAndOffered, &updates,
                         [this] { updateChecksAt.append(timers.now()); });
    }

    void TearDown() override
    {
        // The window goes first and takes the navigator and its pages with it while the session
        // and the fakes still exist. The short spin lets work started by that finish before the
        // root drops its session; the base fixture comes last.
        window.reset();
        spinFor(20ms);
        MemberSessionRoot::instance().dropForTests();
        SignedInDayFixture::TearDown();
    }

    // Signs the member in through the app root: a new session, its dashboard the only page.
    MitgliedDashboard *open(const QString &status = QStringLiteral("active"))
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, QSize(420, 800));
        dashboard = MemberSessionRoot::instance().signIn(*navigator, loginMember(status));
        return dashboard;
    }
    // Dereferences the root's pointer unchecked, so it may be called only while a member is signed
    // in. After a logout the root returns null.
    static SignedInSession &session() { return *MemberSessionRoot::instance().session(); }

    std::unique_ptr<QWidget> window;
    // Guarded, because a logout deletes the page. The pointer then turns null by itself, which the
    // logout test waits for.
    QPointer<MitgliedDashboard> dashboard;
    Navigator *navigator = nullptr;
    FakeAppUpdates updates;
    QList<std::chrono::milliseconds> updateChecksAt;
};

TEST_F(MitgliedDashboardTest, ThePageShowsTheSessionAndChecksForUpdatesAfterHalfASecond)
{
    // The status "neu" is what brings up the trial banner; open() signs in an "active" member
    // unless told otherwise.
    open(QStringLiteral("neu"));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(dashboard->showsTrialWarning());
    EXPECT_EQ(dashboard->banner()->daysRemaining(), 30); // until the status answer
    EXPECT_EQ(dashboard->beitragCard()->state(), BeitragCard::State::Loading);
    ASSERT_TRUE(joined());
    // The backend's answers replace the values checked above: 30 days become 8, and the fee goes
    // from Loading to Pending.
    ASSERT_TRUE(waitUntil([&] { return dashboard->banner()->daysRemaining() == 8; }));
    ASSERT_TRUE(waitUntil(
        [&] { return dashboard->beitragCard()->state() == BeitragCard::State::Pending; }));

    // The update check waits until half a second after the page opened; the whole log
    // buffer goes to the server after it.
    EXPECT_TRUE(updateChecksAt.isEmpty());
    // Waiting for the answers has not moved the manual clock, so it still stands at 0. Nothing may
    // happen at 499 ms, and the next millisecond must bring exactly one check.
    timers.advance(499ms);
    EXPECT_TRUE(updateChecksAt.isEmpty());
    timers.advance(1ms);
    EXPECT_EQ(updateChecksAt, (QList<std::chrono::milliseconds>{500ms}));
    EXPECT_TRUE(waitUntil([&] { return count(routes::kLogPush) == 1; }));
}

TEST_F(MitgliedDashboardTest, OnlyANewAccountShowsTheBanner)
{
    open(QStringLiteral("active"));
    ASSERT_TRUE(joined());
    EXPECT_FALSE(dashboard->showsTrialWarning());
    // isVisibleTo asks whether the banner is hidden within the dashboard, whatever the state of
    // the window around it.
    EXPECT_FALSE(dashboard->banner()->isVisibleTo(dashboard));
}

TEST_F(MitgliedDashboardTest, TheChatBadgeCountsStaffMessagesAndOpeningTheChatClearsIt)
{
    open();
    ASSERT_TRUE(joined());
    // The session's own connection, which is there because joined() was asserted first.
    const int connection = backend.chat().openConnections().value(0);
    for (int id = 1; id <= 3; ++id)
        backend.chat().send(connection, staffMessage(id, QStringLiteral("S0001")));
    backend.chat().send(connection, staffMessage(4, memberNumber)); // the member's own
    // Ids 1 to 3 come from S0001 and id 4 from the member's own number, so the badge has to show 3
    // and not 4.
    ASSERT_TRUE(waitUntil(
        [&] { return dashboard->appBar()->badgeText(MitgliedAppBar::Action::Chat) == "3"; }));

    // Forgets what the chat server has recorded so far, before the chat opens and the last line
    // asks for a join again.
    backend.chat().clearRecords();
    // click() runs its handlers before it returns, so the counter and the badge are checked at
    // once, without waiting.
    dashboard->appBar()->button(MitgliedAppBar::Action::Chat)->click();
    EXPECT_EQ(session().unreadMessages(), 0);
    EXPECT_EQ(dashboard->appBar()->badgeText(MitgliedAppBar::Action::Chat), "");
    // The chat is open above the page; a message now counts again.
    backend.chat().send(connection, staffMessage(5, QStringLiteral("S0001")));
    ASSERT_TRUE(waitUntil([&] { return session().unreadMessages() == 1; }));
    // After it closes the session joins its conversation again.
    ASSERT_TRUE(navigator->pop());
    EXPECT_TRUE(joined());
}

TEST_F(MitgliedDashboardTest, TicketNoticesGrowTheBadgeAndTheTicketsActionClearsIt)
{
    // Two notices wait at the first poll. (Advancing the clock to a later poll would race the
    // first answer: the next poll is scheduled only once that answer is in.)
    backend.setRoute("POST", routes::kTicketPoll,
                     FakeResponse::json(R"({"success":true,"count":2})"));
    // Taken before sign-in as the base line for the reload checked below.
    const qsizetype listsBefore = count(routes::kTicketList);
    open();
    ASSERT_TRUE(waitUntil(
        [&] { return dashboard->appBar()->badgeText(MitgliedAppBar::Action::Tickets) == "2"; }));
    // The notice reloads the list though the overview is shown.
    EXPECT_TRUE(waitUntil([&] { return count(routes::kTicketList) > listsBefore; }));
    // The notice reloads the list, but the section's own polling stays off as long as another
    // section is shown.
    EXPECT_FALSE(dashboard->ticketsSection()->isPolling());

    dashboard->appBar()->button(MitgliedAppBar::Action::Tickets)->click();
    EXPECT_EQ(session().unreadTicketNotifications(), 0);
    EXPECT_EQ(dashboard->selectedSection(), MitgliedDashboard::Tickets);
    // Polling needs two things at once: the tickets section is selected and the app is not paused.
    // The steps below take these away one at a time, first by pausing, then by going back to the
    // overview.
    EXPECT_TRUE(dashboard->ticketsSection()->isPolling());
    // Hidden to the tray the list does not poll; shown again it does.
    AppLifecycle::instance().setState(AppLifecycle::State::Paused);
    EXPECT_FALSE(dashboard->ticketsSection()->isPolling());
    AppLifecycle::instance().setState(AppLifecycle::State::Resumed);
    EXPECT_TRUE(dashboard->ticketsSection()->isPolling());
    dashboard->showOverview();
    EXPECT_FALSE(dashboard->ticketsSection()->isPolling());
    dashboard->showMembership();
    EXPECT_EQ(dashboard->selectedSection(), MitgliedDashboard::Membership);
}

TEST_F(MitgliedDashboardTest, TheAppointmentsBadgeFollowsTheCount)
{
    open();
    // Lets the count request made at sign-in go out first, so that the later ones come from the
    // interval.
    ASSERT_TRUE(waitUntil([&] { return count(routes::kTermine) == 1; }));
    for (const auto &[pending, badge] :
         {std::pair{4, "4"}, std::pair{9, "9"}, std::pair{12, "9+"}}) {
        // The new answer has to be in place before the clock moves, because the request goes out
        // when the interval ends. With 12 appointments the badge must show "9+".
        backend.setRoute("GET", routes::kTermine,
                         FakeResponse::json(routes::termineAnswer(pending)));
        timers.advance(SignedInSession::terminCountInterval);
        // Waiting for the badge also makes sure that this answer has arrived before the next pass
        // changes the route.
        ASSERT_TRUE(waitUntil([&] {
            return dashboard->appBar()->badgeText(MitgliedAppBar::Action::Calendar) == badge;
        }));
    }
}

// The appointments page is made when its section is chosen and goes when another one is: its
// own reload every minute goes with it, and the session's count is all that is left.
TEST_F(MitgliedDashboardTest, TheAppointmentsPageLivesOnlyWhileItsSectionIsShown)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return count(routes::kTermine) == 1; }));
    // The request has been counted, but its answer may still be on the way; the spin gives it time
    // to come in.
    spinFor(30ms);
    EXPECT_EQ(dashboard->calendarView(), nullptr);
    dashboard->appBar()->button(MitgliedAppBar::Action::Calendar)->click();
    ASSERT_NE(dashboard->calendarView(), nullptr);
    // Guarded, since the test has to see this very page being deleted.
    QPointer<MemberCalendarView> calendar = dashboard->calendarView();
    EXPECT_EQ(calendar->filter(), QStringLiteral("upcoming"));
    // The second request is the new page's own load; the first was the session's count.
    ASSERT_TRUE(waitUntil([&] { return count(routes::kTermine) == 2; }));
    spinFor(30ms);

    dashboard->showOverview();
    EXPECT_EQ(dashboard->calendarView(), nullptr);
    ASSERT_TRUE(waitUntil([&] {
        // The dashboard lets go of the page at once, but the widget itself waits for its deferred
        // deletion. No main loop is running here to carry that out, so the events are sent by hand
        // on each try.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return calendar.isNull();
    }));
    // Three minutes: the session's count once a minute, nothing more.
    const qsizetype before = count(routes::kTermine);
    // Each minute must add exactly one request, giving before + 1, + 2 and + 3. The spin after the
    // wait leaves time for a surplus request to show up before the exact comparison, as it would
    // if the page were still reloading.
    for (int minute = 1; minute <= 3; ++minute) {
        timers.advance(60s);
        ASSERT_TRUE(waitUntil([&] { return count(routes::kTermine) == before + minute; }));
        spinFor(30ms);
        EXPECT_EQ(count(routes::kTermine), before + minute);
    }
    // Hidden to the tray: not at all.
    AppLifecycle::instance().setState(AppLifecycle::State::Paused);
    // Read after the pause, so that three more minutes on the clock must leave it unchanged.
    const qsizetype hidden = count(routes::kTermine);
    timers.advance(3min);
    spinFor(50ms);
    EXPECT_EQ(count(routes::kTermine), hidden);

    // Chosen again, a new page with the filter "upcoming".
    AppLifecycle::instance().setState(AppLifecycle::State::Resumed);
    dashboard->showAppointments();
    ASSERT_NE(dashboard->calendarView(), nullptr);
    EXPECT_EQ(dashboard->calendarView()->filter(), QStringLiteral("upcoming"));
}

TEST_F(MitgliedDashboardTest, AFailedFeeLoadShowsAsFailed)
{
    // Set before open(), because the fee comes with the profile that is loaded at sign-in.
    backend.setRoute("POST", routes::kProfile, FakeResponse::json(R"({"success":false})"));
    open();
    ASSERT_TRUE(
        waitUntil([&] { return dashboard->beitragCard()->state() == BeitragCard::State::Failed; }));
}

TEST_F(MitgliedDashboardTest, TheNotificationsDialogDropsTheFeeEntryOnceTheFeeIsPaid)
{
    backend.setRoute("POST", routes::kProfile,
                     FakeResponse::json(R"({"success":true,"beitrag_bezahlt":true})"));
    open();
    // The fee counts as paid only once the profile answer is in, so the dialog must not be opened
    // earlier.
    ASSERT_TRUE(waitUntil([&] { return session().fee() == SignedInSession::Fee::Paid; }));
    dashboard->appBar()->button(MitgliedAppBar::Action::Notifications)->click();
    // The cast gives null for any other page, so the ASSERT also proves that the click opened this
    // dialog on top.
    auto *dialog = qobject_cast<DashboardNotificationsDialog *>(navigator->top());
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->showsFeeDue());
    EXPECT_EQ(dialog->closeButton()->text(), "Schließen");
}

TEST_F(MitgliedDashboardTest, LogoutForgetsTheMemberAndLeavesOnlyTheWelcomePage)
{
    FakeWelcomeDiagnostics diagnostics;
    // Planted so that the check below proves a removal; without this entry the approval token
    // would be missing from the start.
    storage.keyStore->items.insert(SecureKeys::approvalToken, QStringLiteral("ap-1"));
    open();
    ASSERT_TRUE(joined());
    // Taken while the session still exists, as the root no longer hands it out after the logout.
    QPointer<SignedInSession> signedIn = &session();
    dashboard->appBar()->button(MitgliedAppBar::Action::Logout)->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WelcomeScreen *>(navigator->top()); }));
    // A depth of 1 shows that the welcome page replaced the dashboard and does not just cover it.
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(waitUntil([&] { return backend.chat().openConnectionCount() == 0; }));
    for (const QLatin1String key :
         {SecureKeys::accessToken, SecureKeys::refreshToken, SecureKeys::approvalToken,
          SecureKeys::approvalMitgliedernummer})
        EXPECT_FALSE(storage.keyStore->items.contains(QString(key))) << key.data();
    // The page goes, and the session after it.
    ASSERT_TRUE(waitUntil([&] {
        // Page and session go by deferred deletion, so the events are sent on each try until both
        // guarded pointers are null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dashboard.isNull() && signedIn.isNull();
    }));
    EXPECT_EQ(MemberSessionRoot::instance().session(), nullptr);
    EXPECT_FALSE(HeartbeatService::instance(ApiService::instance()).isRunning());
    EXPECT_FALSE(TicketNotificationService::instance().isRunning());
    // Taken after both services report that they have stopped. Five minutes on the manual clock
    // must then add neither a heartbeat nor a ticket poll.
    const qsizetype heartbeats = count(routes::kHeartbeat);
    const qsizetype polls = count(routes::kTicketPoll);
    timers.advance(5min);
    spinFor(30ms);
    EXPECT_EQ(count(routes::kHeartbeat), heartbeats);
    EXPECT_EQ(count(routes::kTicketPoll), polls);
}

TEST_F(MitgliedDashboardTest, LogoutEndsOnTheWelcomePageEvenWhenTheApprovalEntriesStay)
{
    FakeWelcomeDiagnostics diagnostics;
    open();
    ASSERT_TRUE(waitUntil([&] { return count(routes::kProfile) == 1; }));
    // The tokens go, but the store refuses the approval entries.
    storage.keyStore->failingRemoveKeys = {QString(SecureKeys::approvalToken),
                                           QString(SecureKeys::approvalMitgliedernummer)};
    // The failure is written to standard output, so the capture has to start before the logout and
    // may end only when the welcome page is up.
    testing::internal::CaptureStdout();
    dashboard->logout();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WelcomeScreen *>(navigator->top()); }));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[Dashboard] SecureStorage delete failed: "), std::string::npos);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_FALSE(storage.keyStore->items.contains(QString(SecureKeys::accessToken)));
    // The snackbar belongs to the navigator and not to the dashboard, so the error can still be
    // seen after the page has been replaced.
    EXPECT_TRUE(navigator->snackbar()->isShowing());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
}

TEST_F(MitgliedDashboardTest, ALogoutThatCannotForgetTheTokensStaysOnTheDashboard)
{
    open();
    ASSERT_TRUE(joined());
    // No key is singled out here, unlike in the test before, so the tokens stay as well. A member
    // whose tokens remain is still signed in, and the logout must therefore leave the page, the
    // chat connection and the session as they are.
    storage.keyStore->removeFailure = KeyStoreError::Kind::Locked;
    dashboard->logout();
    // The error message marks the end of the attempt; only from then on do the checks below say
    // anything.
    ASSERT_TRUE(waitUntil([&] { return navigator->snackbar()->isShowing(); }));
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    EXPECT_TRUE(ChatService::instance().isConnected());
    // The session lives on, and a second try may go.
    ASSERT_NE(MemberSessionRoot::instance().session(), nullptr);
    EXPECT_TRUE(session().isRunning());
    EXPECT_FALSE(MemberSessionRoot::instance().isSigningOut());
}

TEST(MitgliedDashboardGreetingTest, TheGreetingFollowsTheLocalHour)
{
    // greetingFor is static and takes the texts and the hour as arguments, so this test needs no
    // session, no page and no fixed clock, only a catalogue.
    ScopedCatalogue catalogue;
    // The greeting changes at 6, 11, 18 and 22, and each of these hours is tried together with the
    // one before it. Hour 0 belongs to the night like 22.
    const struct
    {
        int hour;
        const char *greeting;
    } cases[] = {{5, "Gute Nacht"},   {6, "Guten Morgen"}, {10, "Guten Morgen"},
                 {11, "Guten Tag"},   {17, "Guten Tag"},   {18, "Guten Abend"},
                 {21, "Guten Abend"}, {22, "Gute Nacht"},  {0, "Gute Nacht"}};
    for (const auto &c : cases)
        EXPECT_EQ(MitgliedDashboard::greetingFor(catalogue.texts(), c.hour), c.greeting) << c.hour;
}

// Every control of the dashboard shows where the keyboard is (the app bar's icons on its blue
// as well), and Tab and Space alone open a section.
TEST_F(MitgliedDashboardTest, TabAndSpaceAloneOpenASectionAndEveryControlShowsItsFocus)
{
    // Applied before the page is built, so that the focus marks are measured in the app's own
    // styling.
    Theme::apply();
    open();
    // Keyboard focus needs an active window, so nothing below would mean anything without this.
    ASSERT_TRUE(KeyboardWalk::activate(window.get()));
    spinFor(20ms);
    const QList<QWidget *> chain = KeyboardWalk::tabChain(window.get());
    ASSERT_GE(chain.size(), 8) << "the app bar's seven icons and the overview's button";
    for (QWidget *control : chain) {
        SCOPED_TRACE(control->metaObject()->className()
                     + (" " + control->accessibleName()).toStdString());
        // A scroll area must not be a Tab stop of its own, as the chain is to hold controls only.
        EXPECT_EQ(qobject_cast<QAbstractScrollArea *>(control), nullptr);
        // The mark has to cover at least as many pixels as the control's perimeter, which is what
        // an outline one pixel wide all round would take.
        EXPECT_GE(KeyboardWalk::markPixels(window.get(), control),
                  KeyboardWalk::perimeter(control));
    }

    QToolButton *calendar = dashboard->appBar()->button(MitgliedAppBar::Action::Calendar);
    // Each key goes to the widget that has the focus at that moment, since every Tab may move it
    // on. The limit of 40 ends the loop when the calendar button cannot be reached, and the ASSERT
    // below then fails.
    for (int press = 0; press < 40 && QApplication::focusWidget() != calendar; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), calendar);
    QTest::keyClick(calendar, Qt::Key_Space);
    EXPECT_EQ(dashboard->selectedSection(), MitgliedDashboard::Appointments);
}
