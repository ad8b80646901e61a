// Incoming calls end to end: the signed-in dashboard on the fake backend's chat socket, the
// Linux call engine relay-only through a real coturn, sound from a private PulseAudio server,
// and a bare webrtcbin peer as support, whose signalling travels over the chat socket.
#include "fake_chat_server.h"
#include "integration/calls/support_call_fixture.h"
#include "screens/calls/native_call_screen.h"
#include "screens/calls/video_call_screen.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/calls/voice_call_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "support/fake_desktop_notifications.h"
#include "support/run_task.h"
#include "widgets/calls/call_round_button.h"
#include "widgets/calls/video_renderer.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/snackbar.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// Drives a call from offer to hang-up and checks it from several sides: the frames the backend
// received, the navigator's pages, the engine's state and the recordings open on the sound server.
// Each test starts the sound server, opens the dashboard and lets the peer ring, in that order,
// then accepts, refuses or breaks the call. The engine and the platform registry are process-wide
// instances, so whatever a test registers there must be removed again. Results arrive through the
// event loop, so waitUntil polls for them, and spinFor gives an unwanted late effect time to show.
class DashboardCallTest : public SupportCallFixture
{
protected:
    void SetUp() override
    {
        SupportCallFixture::SetUp();
        // Registered before a test opens the dashboard, so the notices of its offers land in the
        // fake's posted list, which the tests count.
        PlatformRegistry::instance().set<DesktopNotifications>(notifier);
    }

    void TearDown() override
    {
        // The fixture goes first, while the notifier is still registered, so a lookup during its
        // teardown still finds one. The registry outlives the test, hence the removal afterwards.
        SupportCallFixture::TearDown();
        PlatformRegistry::instance().remove<DesktopNotifications>();
    }

    bool open() { return openDashboard(); }

    // Support calls: the peer's offer and candidates reach the app as chat frames.
    bool call()
    {
        // Returns with the call ringing and not yet accepted; false if the peer does not start or
        // no page appears within ten seconds.
        return startPeer(true)
               && waitUntil([&] { return dashboard->ringingPage() != nullptr; }, 10s);
    }
    // Accepts the ringing page and waits until media flows.
    bool acceptAndConnect()
    {
        // Needs a ringing page, so call() must have succeeded first. The page and the engine's
        // state are awaited separately, each with its own 20 seconds, because the active page can
        // be open before the engine is in the call.
        dashboard->ringingPage()->acceptButton()->click();
        return waitUntil([&] { return dashboard->activeCallPage() != nullptr; }, 20s)
               && waitUntil(
                   [] { return VoiceCallService::instance().callState() == CallState::inCall; },
                   20s);
    }

    // Shared between the registry and the test. GoogleTest builds a new fixture for each test, so
    // posted starts empty and the tests can compare absolute counts.
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
};

TEST_F(DashboardCallTest, AnAcceptedCallCarriesSoundAndEndsWithThePeer)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    NativeCallScreen *ringing = dashboard->ringingPage();
    EXPECT_EQ(navigator->top(), ringing);
    EXPECT_EQ(ringing->callerLabel()->text(), QStringLiteral("Mara"));
    EXPECT_EQ(ringing->countdownPill()->text(), QStringLiteral("Auto-ablehnen in 60 Sekunden"));
    ASSERT_TRUE(waitUntil([&] { return notifier->posted.size() == 1; }));
    EXPECT_EQ(notifier->posted.first().title, QStringLiteral("Eingehender Anruf"));

    // The pill's words as the connection comes up, read as each state reaches the page (the
    // page's own listener came first): a read queued behind it could come after the next state.
    QStringList pills;
    // Connected before the accept, because the states pass while acceptAndConnect() is still
    // waiting.
    QObject::connect(&VoiceCallService::instance(), &VoiceCallService::iceConnectionStateChanged,
                     &peer, [&] {
                         // States that arrive before the active page exists have no pill to read
                         // and are left out.
                         if (NativeCallScreen *page = dashboard->activeCallPage())
                             pills << page->qualityPill()->text();
                     });
    ASSERT_TRUE(acceptAndConnect());
    EXPECT_EQ(sent(QStringLiteral("call_answer")).size(), 1);
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    // The last entry must be "Gut" and, checked next, "Schwach" must be in the list, so it came
    // earlier: "Schwach,Gut" passes, "Gut" alone does not.
    ASSERT_TRUE(waitUntil([&] { return !pills.isEmpty() && pills.last() == "Gut"; }, 10s))
        << pills.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(pills.contains(QStringLiteral("Schwach"))) << pills.join(',').toStdString();
    NativeCallScreen *active = dashboard->activeCallPage();
    // The clock ticks; on a slow machine the waits above may already have let it pass 00:01.
    ASSERT_TRUE(waitUntil([&] { return active->durationLabel()->text() >= "00:01"; }, 5s))
        << active->durationLabel()->text().toStdString();

    // A second caller meanwhile is told "busy" at once; no page, but its notice, and the call
    // goes on.
    QElapsedTimer clock;
    clock.start();
    // The offer names conversation 42 while the running call belongs to 77, so the refusal below
    // must carry 42 and leave 77 alone.
    backend.chat().send(
        connection, QStringLiteral(R"({"type":"call_offer","conversation_id":42,"caller_id":6,)"
                                   R"("caller_name":"Jon","sdp":"v=0\r\n","sdp_type":"offer"})"));
    // No reject had been sent up to here, so the first one found is the reply to this offer. The
    // wait is longer than the one-second limit checked next, which tells a late reply from a
    // missing one.
    ASSERT_TRUE(waitUntil([&] { return !sent(QStringLiteral("call_reject")).isEmpty(); }, 5s));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(sent(QStringLiteral("call_reject")).first(),
              QStringLiteral(R"({"type":"call_reject","conversation_id":42,"reason":"busy"})"));
    EXPECT_EQ(navigator->top(), active);
    // One notice from the first call and one for this offer: a busy refusal still tells the member
    // who rang.
    ASSERT_TRUE(waitUntil([&] { return notifier->posted.size() == 2; }));
    EXPECT_EQ(notifier->posted.last().title, QStringLiteral("Eingehender Anruf"));
    EXPECT_TRUE(notifier->posted.last().body.startsWith(QStringLiteral("Jon ")));
    // The counter has to grow by at least two after the refusal: with heard at 50, 51 is not
    // enough and 52 is. This shows that sound still arrives, not merely that the state stayed the
    // same.
    const int heard = peer.count(QStringLiteral("audio"));
    EXPECT_TRUE(waitUntil([&] { return peer.count(QStringLiteral("audio")) > heard + 1; }, 5s));
    EXPECT_TRUE(peerHears(440));

    // Support hangs up: the page goes within a second and the microphone is released.
    clock.restart();
    backend.chat().send(connection,
                        QStringLiteral(R"({"type":"call_ended","conversation_id":77})"));
    ASSERT_TRUE(waitUntil([&] { return dashboard->activeCallPage() == nullptr; }, 5s));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::idle);
    // The peer ended the call, so the app must not send an end of its own.
    EXPECT_TRUE(sent(QStringLiteral("call_end")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(DashboardCallTest, SigningOutEndsTheCallBeforeTheSocketCloses)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    ASSERT_TRUE(acceptAndConnect());
    // Proves the microphone was in use, without which the empty list at the end would show
    // nothing.
    EXPECT_FALSE(appRecordings().isEmpty());
    dashboard->logout();
    // The frames are read only after the socket has closed, so the list is final. A call_end in
    // last place was therefore sent before the close and had no frame after it.
    ASSERT_TRUE(waitUntil([&] { return backend.chat().openConnectionCount() == 0; }, 10s));
    const QStringList types = backend.chat().frameTypes(connection);
    EXPECT_EQ(types.count(QStringLiteral("call_end")), 1);
    EXPECT_EQ(types.last(), QStringLiteral("call_end"));
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s))
        << appRecordings().join(QStringLiteral("\n")).toStdString();
}

TEST_F(DashboardCallTest, AcceptingWithoutAMicrophoneClosesThePageWithItsNotice)
{
    // The sound server runs but offers no source, so the accept fails for want of a microphone and
    // not for want of a server.
    ASSERT_TRUE(startPulse(PulseAudioServer::Source::none));
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() == nullptr; }, 10s));
    EXPECT_TRUE(navigator->snackbar()->text().startsWith(QStringLiteral("Kein Mikrofon gefunden.")))
        << navigator->snackbar()->text().toStdString();
    // The member did accept, so the failed call is closed with call_end and not with call_reject.
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("call_end")).size() == 1; }));
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
    EXPECT_EQ(navigator->top(), dashboard.data());
}

TEST_F(DashboardCallTest, StoppingTheSessionEndsTheCallAndReleasesTheMicrophone)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    ASSERT_TRUE(acceptAndConnect());
    EXPECT_FALSE(appRecordings().isEmpty());
    // Stops the session directly instead of through the dashboard's logout, so the dashboard stays
    // and has to lose its call page by itself.
    session()->stop();
    ASSERT_TRUE(waitUntil([&] { return sent(QStringLiteral("call_end")).size() == 1; }, 10s));
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::idle);
    EXPECT_TRUE(waitUntil([&] { return dashboard->activeCallPage() == nullptr; }, 5s));
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s))
        << appRecordings().join(QStringLiteral("\n")).toStdString();
    // The wait above stops at the first call_end; this pause lets a second one show up before the
    // count is checked again.
    spinFor(300ms);
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 1);
}

// While the member's accept still sets up (the relay credentials take three seconds), support
// hangs up: the ringing page closes as when the caller gives up, and nothing failed.
TEST_F(DashboardCallTest, SupportHangingUpWhileTheAcceptSetsUpClosesThePageQuietly)
{
    // The last value delays the reply by 3000 ms, which holds the accept open long enough for the
    // hang-up to land inside it.
    backend.serveTurnCredentials(
        {coturn.secret(), {coturn.turnUrl()}, 86400, 200, QStringLiteral("A12345"), 3000});
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    const QString credentials = QString::fromLatin1(FakeBackend::turnCredentialsPath);
    dashboard->ringingPage()->acceptButton()->click();
    // The request in the backend's log shows that the accept has got as far as the credentials and
    // is now waiting for them.
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo(credentials).size() == 1; }, 10s));
    backend.chat().send(connection,
                        QStringLiteral(R"({"type":"call_ended","conversation_id":77})"));
    // The two-second limit is shorter than the three-second delay, so the page has to close
    // without waiting for the credentials.
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() == nullptr; }, 2s));
    EXPECT_EQ(navigator->top(), dashboard.data());
    spinFor(4s); // the credentials come, too late
    EXPECT_FALSE(navigator->snackbar()->isShowing()) << navigator->snackbar()->text().toStdString();
    EXPECT_EQ(dashboard->activeCallPage(), nullptr);
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::idle);
    EXPECT_TRUE(sent(QStringLiteral("call_answer")).isEmpty());
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

// "Ablehnen" while the accept still sets up refuses the call once, and no active page opens.
TEST_F(DashboardCallTest, RejectingWhileTheAcceptSetsUpRefusesOnce)
{
    backend.serveTurnCredentials(
        {coturn.secret(), {coturn.turnUrl()}, 86400, 200, QStringLiteral("A12345"), 3000});
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    const QString credentials = QString::fromLatin1(FakeBackend::turnCredentialsPath);
    // Kept across the accept, because the same page stays open during the setup and its reject
    // button is pressed next.
    NativeCallScreen *ringing = dashboard->ringingPage();
    ringing->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return backend.requestsTo(credentials).size() == 1; }, 10s));
    ringing->rejectButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !sent(QStringLiteral("call_reject")).isEmpty(); }, 5s));
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::idle);
    // Outlasts the three-second delay, so the checks below also cover what the late credentials
    // might set off.
    spinFor(4s);
    // Comparing the whole list checks the count, the conversation and the reason at once; a
    // member's refusal says "rejected", where a second caller gets "busy".
    EXPECT_EQ(sent(QStringLiteral("call_reject")),
              QStringList{R"({"type":"call_reject","conversation_id":77,"reason":"rejected"})"});
    EXPECT_TRUE(sent(QStringLiteral("call_answer")).isEmpty());
    EXPECT_EQ(dashboard->ringingPage(), nullptr);
    EXPECT_EQ(dashboard->activeCallPage(), nullptr);
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(DashboardCallTest, AnAcceptedVideoOfferShowsBothPicturesUntilThePeerEnds)
{
    useTestCamera();
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    // The second flag makes this a video offer, which call() does not pass, so the wait for the
    // ringing page is written out here.
    ASSERT_TRUE(startPeer(true, true));
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }, 10s));
    // isVisibleTo asks whether the sign would show within its page, whether or not the window
    // itself is on screen.
    EXPECT_TRUE(dashboard->ringingPage()->videoSign()->isVisibleTo(dashboard->ringingPage()));
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<VideoCallScreen *>(navigator->top()); }, 20s));
    // The page can be deleted when the call ends; QPointer then turns null, which the wait below
    // relies on.
    QPointer<VideoCallScreen> page = qobject_cast<VideoCallScreen *>(navigator->top());
    // The exact list also shows that the ringing page is gone and not merely covered.
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), page.data()}));
    EXPECT_EQ(page->peerName(), callerName);
    ASSERT_TRUE(waitUntil(
        [] { return VoiceCallService::instance().callState() == CallState::inCall; }, 20s));
    EXPECT_TRUE(VoiceCallService::instance().isVideoCall());
    EXPECT_TRUE(peerSeesVideo());
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    EXPECT_TRUE(
        waitUntil([&] { return page->remoteRenderer()->frame().size() == QSize(320, 240); }, 10s));
    EXPECT_TRUE(waitUntil([&] { return !page->localRenderer()->frame().isNull(); }, 10s));

    // With no live chat open, support's end reaches the engine through the coordinator, and
    // the page goes though a dialog lies above it.
    auto *above = new QDialog;
    // With the dialog on top, closing the call has to take the page out from the middle of the
    // stack; popping the top route would remove the dialog instead.
    navigator->showDialog(above);
    ASSERT_EQ(navigator->top(), above);
    backend.chat().send(connection,
                        QStringLiteral(R"({"type":"call_ended","conversation_id":77})"));
    // Either outcome counts as closed: the page already deleted, or still alive but no longer
    // among the routes.
    ASSERT_TRUE(
        waitUntil([&] { return page.isNull() || !navigator->routes().contains(page); }, 5s));
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), above}));
    EXPECT_TRUE(sent(QStringLiteral("call_end")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(DashboardCallTest, ADeadRelayEndsTheCallWithinTheDeadPathLimitAndClosesItsPage)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(open());
    ASSERT_TRUE(call());
    constexpr auto deadPath = 5s;
    // Set while the call rings, so the shorter limit is in place before the accept brings up a
    // path.
    VoiceCallService::instance().setLimitsForTests(1s, 30s, deadPath);
    ASSERT_TRUE(acceptAndConnect());
    // Sound must flow first, so that killing the relay breaks a working path and not a connection
    // still being set up.
    ASSERT_TRUE(peerHears(440));
    // The baseline for checking that the lost connection posts no further notice.
    const qsizetype notices = notifier->posted.size();

    QElapsedTimer clock;
    clock.start();
    coturn.kill();
    ASSERT_TRUE(waitUntil([&] { return dashboard->activeCallPage() == nullptr; }, 20s));
    // Counted on one-second ticks; a second more for a loaded machine.
    EXPECT_LT(clock.elapsed(), 5000 + 2000 + 1000);
    EXPECT_EQ(VoiceCallService::instance().callState(), CallState::idle);
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_TRUE(navigator->snackbar()->text().isEmpty()) << "no notice";
    EXPECT_EQ(notifier->posted.size(), notices);
    // Chat frames do not travel through the relay, so the app can still report the end after
    // coturn has died.
    ASSERT_TRUE(waitSent(QStringLiteral("call_end")));
    spinFor(300ms);
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 1);
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}
