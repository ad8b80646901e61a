// Calls with the live chat open, end to end: the member's dashboard and its live chat on the
// fake backend's chat socket, the Linux call engine through a real coturn, sound from a private
// PulseAudio server, the engine's test camera, a webrtcbin peer as support, and the Linux
// notification facility talking to a notification server on the test's private bus.
#include "fake_chat_server.h"
#include "integration/calls/support_call_fixture.h"
#include "integration/notification_recorder.h"
#include "plugins/linux_camera_permission.h"
#include "plugins/linux_desktop_notifications.h"
#include "screens/calls/native_call_screen.h"
#include "screens/calls/video_call_screen.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/calls/relay_servers.h"
#include "services/calls/voice_call_service.h"
#include "services/platform/platform_registry.h"
#include "support/fake_connectivity.h"
#include "support/run_task.h"
#include "widgets/calls/call_round_button.h"
#include "widgets/calls/calling_overlay.h"
#include "widgets/calls/in_call_overlay.h"
#include "widgets/calls/video_renderer.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/snackbar.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

// Each test opens the chat with openChat(), starts support's side with startPeer() where an answer
// or a call from support is needed, and then works the app through its own buttons. The app's
// frames are read back with sent(), the engine's state from the VoiceCallService singleton.
// startPulse() has to run before appRecordings(), which reads the sound server it creates.
class LiveChatCallTest : public SupportCallFixture
{
protected:
    // The notification server starts before the Linux facility that talks to it is registered. If
    // it fails to start, SetUp() returns at once; GoogleTest then skips the test body but still
    // runs TearDown().
    void SetUp() override
    {
        ASSERT_TRUE(notifications.start());
        SupportCallFixture::SetUp();
        auto &registry = PlatformRegistry::instance();
        registry.set<DesktopNotifications>(std::make_shared<LinuxDesktopNotifications>());
        registry.set<CameraPermission>(std::make_shared<LinuxCameraPermission>());
        registry.set<Connectivity>(std::make_shared<FakeConnectivity>());
        backend.setRoute("POST", QStringLiteral("/api/chat/messages.php"),
                         FakeResponse::json(R"({"success":true,"messages":[]})"));
        // Support is online, under a name other than the answerer's.
        backend.setRoute("POST", QStringLiteral("/api/chat/support_status.php"),
                         FakeResponse::json(R"({"success":true,"any_online":true,)"
                                            R"("online_admins":[{"name":"Jana Beck"}]})"));
    }

    // The base goes first: it closes the window and resets the engine while these three services
    // are still registered. Removing them earlier would take them away from a dashboard that is
    // still open.
    void TearDown() override
    {
        SupportCallFixture::TearDown();
        auto &registry = PlatformRegistry::instance();
        registry.remove<DesktopNotifications>();
        registry.remove<CameraPermission>();
        registry.remove<Connectivity>();
    }

    static VoiceCallService &engine() { return VoiceCallService::instance(); }
    static bool engineIs(CallState state) { return engine().callState() == state; }

    // The dashboard with its live chat open, connected and knowing support is online.
    LiveChatDialog *openChat()
    {
        // Each step has its own time limit and gives nullptr when it fails, so a caller must check
        // the result before using it.
        if (!openDashboard(QSize(1000, 800), 10s))
            return nullptr;
        dashboard->openLiveChat();
        if (!waitUntil([&] { return qobject_cast<LiveChatDialog *>(navigator->top()); }, 5s))
            return nullptr;
        auto *dialog = qobject_cast<LiveChatDialog *>(navigator->top());
        // The call's frames travel over the chat socket, so the dialog is handed out only once it
        // is connected.
        if (!waitUntil([&] { return dialog->isConnected() && dialog->isSupportOnline(); }, 10s))
            return nullptr;
        return dialog;
    }

    // Calls support by voice from the dialog and waits until the call carries the tone.
    bool callByVoice(LiveChatDialog *dialog)
    {
        // The peer has to run before the click, since it is what answers the offer. A test that
        // needs video or wants to look at the calling state starts the peer itself.
        if (!startPeer(false))
            return false;
        dialog->callButton()->click();
        // 440 is the tone of startPulse()'s default source. The peer is asked only after the
        // engine reports the call as connected, so the two waits add up.
        return waitUntil([] { return engineIs(CallState::inCall); }, 20s) && peerHears(440);
    }

    QString snackbarText() const
    {
        // An empty text stands for no notice showing, which lets a test compare "no notice" like
        // any other expected text.
        Snackbar *snackbar = navigator->snackbar();
        return snackbar && snackbar->isShowing() ? snackbar->text() : QString();
    }

    // Support hangs up.
    void supportEnds()
    {
        // Only the app is told. The peer itself runs on until TearDown() stops it, so a call that
        // ends here ends because of this frame and not because the media stopped.
        backend.chat().sendToAll(QStringLiteral(R"({"type":"call_ended","conversation_id":%1})")
                                     .arg(supportConversation));
    }

    NotificationRecorder notifications;
};

TEST_F(LiveChatCallTest, AVoiceCallShowsItsOverlaysCarriesSoundAndEndsWithThePeer)
{
    ASSERT_TRUE(startPulse());
    LiveChatDialog *dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(startPeer(false));
    // Set before the click, because fromPeer() looks at it when the answer arrives. Otherwise the
    // engine could leave the calling state before the checks below have run.
    holdAnswer = true;
    dialog->callButton()->click();

    // Calling, until support's answer comes.
    ASSERT_TRUE(waitUntil([&] { return answerHeld(); }, 20s));
    // A held answer proves that the offer went through the socket to the peer and was answered, so
    // the offer is already on record here.
    EXPECT_EQ(sent(QStringLiteral("call_offer")).size(), 1);
    EXPECT_TRUE(engineIs(CallState::calling)) << callStateName(engine().callState()).toStdString();
    EXPECT_TRUE(dialog->callingOverlay()->isVisible());
    EXPECT_EQ(dialog->callingOverlay()->callingLabel()->text(), QStringLiteral("Anrufen..."));
    EXPECT_EQ(dialog->callingOverlay()->nameLabel()->text(), QStringLiteral("Support"));
    EXPECT_FALSE(dialog->inCallOverlay()->isVisible());

    // The in-call bar, as it first shows: the answerer's name and the clock from zero.
    QString firstName;
    // Also serves as the mark that the first in-call state was recorded: once it has text, later
    // signals change nothing.
    QString firstTime;
    // The context object of the connection below. It is destroyed before the strings the lambda
    // writes to, which ends the connection, so the engine's reset in TearDown() cannot call into
    // dead locals.
    QObject watcher;
    // Connected before the answer is released, so the change cannot be missed. The labels are read
    // inside the signal, because after a wait the clock could already show 00:01.
    QObject::connect(&engine(), &VoiceCallService::callStateChanged, &watcher,
                     [&](CallState state) {
                         if (state != CallState::inCall || !firstTime.isEmpty())
                             return;
                         firstName = dialog->inCallOverlay()->nameLabel()->text();
                         firstTime = dialog->inCallOverlay()->timeLabel()->text();
                     });
    releaseAnswer();
    ASSERT_TRUE(waitUntil([] { return engineIs(CallState::inCall); }, 20s));
    // The name comes from the answer frame, "Eva S.", and not from the support status, which lists
    // "Jana Beck".
    EXPECT_EQ(firstName, answererName);
    EXPECT_EQ(firstTime, QStringLiteral("00:00"));
    EXPECT_TRUE(dialog->inCallOverlay()->isVisible());
    EXPECT_FALSE(dialog->callingOverlay()->isVisible());
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    // The counterpart of the last check: it shows that the microphone really was held, so that the
    // empty list at the end means a release.
    EXPECT_FALSE(appRecordings().isEmpty());
    EXPECT_TRUE(
        waitUntil([&] { return dialog->inCallOverlay()->timeLabel()->text() != "00:00"; }, 5s));

    // Support hangs up: the blue notice, no call_end of ours, the microphone released.
    supportEnds();
    ASSERT_TRUE(waitUntil([] { return engineIs(CallState::idle); }, 5s));
    EXPECT_EQ(snackbarText(), QStringLiteral("Anruf beendet"));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Notice);
    EXPECT_FALSE(dialog->callOverlaySlot()->isVisible());
    EXPECT_TRUE(sent(QStringLiteral("call_end")).isEmpty());
    EXPECT_EQ(navigator->top(), dialog);
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(LiveChatCallTest, EscapeLeavesTheCallRunningAndItsEventsStillReachTheEngine)
{
    ASSERT_TRUE(startPulse());
    // Escape takes the dialog away while the test goes on, so it is held by a pointer that turns
    // null if the dialog is deleted.
    QPointer<LiveChatDialog> dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(callByVoice(dialog));

    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == dashboard.data(); }, 5s));
    EXPECT_TRUE(engineIs(CallState::inCall));
    // Leaving by Escape is not a hang-up, unlike the close button, which sends call_end.
    EXPECT_TRUE(sent(QStringLiteral("call_end")).isEmpty());
    // The sound goes on.
    const int heard = peer.count(QStringLiteral("audio"));
    // Two further reports are needed, as the first may still cover sound from before the dialog
    // closed. With 7 reports counted, the wait ends at 9, and peerHears() then judges a report
    // from after the closing.
    EXPECT_TRUE(waitUntil([&] { return peer.count(QStringLiteral("audio")) > heard + 1; }, 10s));
    EXPECT_TRUE(peerHears(440));

    // Support's end reaches the engine through the member's call coordinator.
    supportEnds();
    ASSERT_TRUE(waitUntil([] { return engineIs(CallState::idle); }, 5s));
    EXPECT_TRUE(sent(QStringLiteral("call_end")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(LiveChatCallTest, TheCloseButtonEndsTheCallOnce)
{
    ASSERT_TRUE(startPulse());
    QPointer<LiveChatDialog> dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(callByVoice(dialog));

    dialog->closeButton()->click();
    ASSERT_TRUE(waitSent(QStringLiteral("call_end")));
    // No wait here: the engine has to be idle by the time its call_end is on record.
    EXPECT_TRUE(engineIs(CallState::idle));
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == dashboard.data(); }, 5s));
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
    // Leaves time for a second call_end to arrive. Without it the count of one could be checked
    // before the duplicate came.
    spinFor(300ms);
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 1);
}

TEST_F(LiveChatCallTest, AVideoCallShowsThePeerAboveTheDialogAndHangsUpOnce)
{
    // The camera has to be replaced before the video call opens it; TearDown() puts the cameras
    // back.
    useTestCamera();
    ASSERT_TRUE(startPulse());
    LiveChatDialog *dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(startPeer(false, true));
    dialog->videoButton()->click();

    ASSERT_TRUE(waitUntil([&] { return qobject_cast<VideoCallScreen *>(navigator->top()); }, 20s));
    QPointer<VideoCallScreen> page = qobject_cast<VideoCallScreen *>(navigator->top());
    // Routes run from the bottom to the top, so the page lies over the dialog and has not replaced
    // it. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), dialog, page.data()}));
    // Made from the support status's "Jana Beck", with the first name cut to its initial. The
    // answerer's "Eva S." would show here if the name came from the answer frame.
    EXPECT_EQ(page->peerName(), QStringLiteral("J. Beck"));
    EXPECT_EQ(page->size(), navigator->size());
    ASSERT_TRUE(waitUntil([] { return engineIs(CallState::inCall); }, 20s));
    EXPECT_TRUE(engine().isVideoCall());

    // Both ways: the peer decodes the test camera, the page shows the peer's pattern and the
    // member's own preview.
    EXPECT_TRUE(peerSeesVideo()) << peer.count(QStringLiteral("video"));
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    EXPECT_TRUE(waitUntil([&] { return page->showsRemoteVideo(); }, 10s));
    // The peer's picture is 320 by 240 while the app's own is 640 wide, so the size also shows
    // that the two renderers are not swapped.
    EXPECT_TRUE(
        waitUntil([&] { return page->remoteRenderer()->frame().size() == QSize(320, 240); }, 10s))
        << page->remoteRenderer()->frame().width();
    EXPECT_TRUE(waitUntil([&] { return !page->localRenderer()->frame().isNull(); }, 10s));
    EXPECT_TRUE(page->localRenderer()->isMirrored());

    // Hang-up ends the call once and takes only the page away.
    page->hangUpButton()->click();
    ASSERT_TRUE(waitSent(QStringLiteral("call_end")));
    // The page counts as closed when it is deleted or merely off the routes. The null check comes
    // first, so the list is searched only for a living page.
    ASSERT_TRUE(
        waitUntil([&] { return page.isNull() || !navigator->routes().contains(page); }, 5s));
    spinFor(300ms);
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 1);
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), dialog}));
    EXPECT_TRUE(engineIs(CallState::idle));
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(LiveChatCallTest, ThePeersEndClosesTheVideoPageOnce)
{
    useTestCamera();
    ASSERT_TRUE(startPulse());
    LiveChatDialog *dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(startPeer(false, true));
    dialog->videoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<VideoCallScreen *>(navigator->top()); }, 20s));
    QPointer<VideoCallScreen> page = qobject_cast<VideoCallScreen *>(navigator->top());
    ASSERT_TRUE(waitUntil([] { return engineIs(CallState::inCall); }, 20s));
    EXPECT_TRUE(peerSeesVideo());

    supportEnds();
    ASSERT_TRUE(
        waitUntil([&] { return page.isNull() || !navigator->routes().contains(page); }, 5s));
    // A second close would need a moment to show, and could take the dialog under the page with
    // it. The routes are therefore compared after this pause.
    spinFor(300ms);
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), dialog}));
    EXPECT_TRUE(engineIs(CallState::idle));
    EXPECT_TRUE(sent(QStringLiteral("call_end")).isEmpty());
    EXPECT_EQ(snackbarText(), QStringLiteral("Anruf beendet"));
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

// The video page opened from the live chat lives until the call ends, also when a dialog lies
// above it.
TEST_F(LiveChatCallTest, SupportsEndClosesTheVideoPageUnderADialog)
{
    useTestCamera();
    ASSERT_TRUE(startPulse());
    LiveChatDialog *dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(startPeer(false, true));
    dialog->videoButton()->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<VideoCallScreen *>(navigator->top()); }, 20s));
    QPointer<VideoCallScreen> page = qobject_cast<VideoCallScreen *>(navigator->top());
    ASSERT_TRUE(waitUntil([] { return engineIs(CallState::inCall); }, 20s));
    auto *above = new QDialog;
    navigator->showDialog(above);
    // The case depends on the page not being on top. Otherwise closing the top route would be
    // enough to pass.
    ASSERT_EQ(navigator->top(), above);

    supportEnds();
    ASSERT_TRUE(
        waitUntil([&] { return page.isNull() || !navigator->routes().contains(page); }, 5s));
    // The page is taken out of the middle: dashboard, dialog, page, above becomes dashboard,
    // dialog, above. Closing whatever is on top would have removed the wrong route.
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), dialog, above}));
    EXPECT_TRUE(engineIs(CallState::idle));
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

// What happens while the call sets up and the backend holds the relay credentials: the
// member's cancel shows nothing, support's end only "Anruf beendet", support's "busy" only its
// notice; no offer goes out for any of them.
TEST_F(LiveChatCallTest, WhileTheRelayCredentialsAreHeldOnlyTheEventsOwnNoticeShows)
{
    // Replaces the prompt answer that the fixture's SetUp() installed. It is in place before the
    // first call, so each case's event falls between the request and its answer.
    backend.serveTurnCredentials(
        {coturn.secret(), {coturn.turnUrl()}, 86400, 200, QStringLiteral("A12345"), 3000});
    ASSERT_TRUE(startPulse());
    LiveChatDialog *dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    const QString credentials = QString::fromLatin1(FakeBackend::turnCredentialsPath);
    // One event during the held request: what triggers it, and the snackbar text expected
    // afterwards, empty for none. The name only labels failures.
    struct Case
    {
        const char *name;
        std::function<void()> during;
        QString notice;
    };
    const QList<Case> cases = {
        {"cancel", [dialog] { dialog->callingOverlay()->cancelButton()->click(); }, QString()},
        {"support ends", [this] { supportEnds(); }, QStringLiteral("Anruf beendet")},
        {"support is busy",
         [this] {
             backend.chat().sendToAll(QStringLiteral(R"({"type":"call_busy","conversation_id":%1})")
                                          .arg(supportConversation));
         },
         QStringLiteral("Der Support ist bereits in einem anderen Anruf")},
    };
    for (const Case &c : cases) {
        // A notice can still be showing from the case before, and would be taken for this one's.
        navigator->snackbar()->dismiss();
        // The late answer of the case before filled the cache: each case fetches anew.
        RelayServers::clearCache();
        // Requests add up over the cases, so the wait is for one more than before the click. With
        // 1 on record it waits for the second, which proves that this case's own fetch has
        // arrived.
        const qsizetype fetches = backend.requestsTo(credentials).size();
        dialog->callButton()->click();
        ASSERT_TRUE(
            waitUntil([&] { return backend.requestsTo(credentials).size() > fetches; }, 10s))
            << c.name;
        c.during();
        ASSERT_TRUE(waitUntil([] { return engineIs(CallState::idle); }, 5s)) << c.name;
        spinFor(3500ms); // the held credentials come, too late
        // Checked after the late credentials, so a setup that carried on with them would show up
        // as another notice, an offer or an engine no longer idle.
        EXPECT_EQ(snackbarText(), c.notice) << c.name;
        EXPECT_TRUE(sent(QStringLiteral("call_offer")).isEmpty()) << c.name;
        EXPECT_FALSE(dialog->callOverlaySlot()->isVisible()) << c.name;
        EXPECT_TRUE(engineIs(CallState::idle)) << c.name;
    }
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

// Relay lists that have no relay left once the "turns:" addresses are skipped end the start
// with its notice, before any offer goes out.
TEST_F(LiveChatCallTest, RelayListsOfOnlyTurnsAddressesFailBeforeTheOffer)
{
    ASSERT_TRUE(startPulse());
    LiveChatDialog *dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    // The second list keeps its "stun:" address after the skipping, but STUN only tells a client
    // its own address and relays nothing, so it fails like the first. No peer is started, since no
    // offer is to go out.
    const QList<QStringList> lists = {
        {QStringLiteral("turns:127.0.0.1:5349?transport=tcp")},
        {QStringLiteral("turns:127.0.0.1:5349?transport=tcp"),
         QStringLiteral("stun:127.0.0.1:3478")},
    };
    for (const QStringList &uris : lists) {
        // Both lists end in the same text, so the first notice has to go or it would satisfy the
        // second round's wait.
        navigator->snackbar()->dismiss();
        // Without this the second round could run on the first list and never fetch its own.
        RelayServers::clearCache();
        backend.serveTurnCredentials({coturn.secret(), uris, 86400});
        dialog->callButton()->click();
        ASSERT_TRUE(waitUntil([&] { return !snackbarText().isEmpty(); }, 10s));
        EXPECT_EQ(snackbarText(), QStringLiteral("Anruf konnte nicht verbunden werden"));
        EXPECT_TRUE(engineIs(CallState::idle));
    }
    spinFor(300ms);
    EXPECT_TRUE(sent(QStringLiteral("call_offer")).isEmpty());
    EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));
}

TEST_F(LiveChatCallTest, AVideoOfferRingsAboveTheDialogWithOneNoticeAndOpensTheVideoPage)
{
    useTestCamera();
    ASSERT_TRUE(startPulse());
    LiveChatDialog *dialog = openChat();
    ASSERT_NE(dialog, nullptr);
    // The peer calls as soon as it starts, so the chat has to be connected by now for the offer to
    // reach the app.
    ASSERT_TRUE(startPeer(true, true));

    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }, 15s));
    NativeCallScreen *ringing = dashboard->ringingPage();
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), dialog, ringing}));
    EXPECT_EQ(ringing->callerLabel()->text(), callerName);
    EXPECT_TRUE(ringing->videoSign()->isVisibleTo(ringing));
    // Read before any further wait, as the countdown would have moved on from 60.
    EXPECT_EQ(ringing->countdownPill()->text(), QStringLiteral("Auto-ablehnen in 60 Sekunden"));

    // One notice on the desktop's notification server, raised with the critical urgency.
    ASSERT_TRUE(waitUntil([&] { return !notifications.calls.isEmpty(); }, 10s));
    // Gives a second notice time to arrive before the count is checked.
    spinFor(300ms);
    ASSERT_EQ(notifications.calls.size(), 1);
    // A reference into the recorder's growing list, so it is read here and not after the call has
    // gone on.
    const NotificationRecorder::Call &notice = notifications.calls.first();
    EXPECT_EQ(notice.summary, QStringLiteral("Eingehender Anruf"));
    EXPECT_EQ(notice.body, QStringLiteral("Mara ruft an..."));
    EXPECT_EQ(notice.hints.value(QStringLiteral("urgency")).value<uchar>(), 2);

    // Accepted: the video page replaces the ringing page above the dialog, media both ways.
    ringing->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<VideoCallScreen *>(navigator->top()); }, 20s));
    QPointer<VideoCallScreen> page = qobject_cast<VideoCallScreen *>(navigator->top());
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), dialog, page.data()}));
    // For an incoming call the name is the caller_name of the offer frame, "Mara".
    EXPECT_EQ(page->peerName(), callerName);
    ASSERT_TRUE(waitUntil([] { return engineIs(CallState::inCall); }, 20s));
    EXPECT_EQ(sent(QStringLiteral("call_answer")).size(), 1);
    EXPECT_TRUE(engine().isVideoCall());
    EXPECT_TRUE(peerSeesVideo());
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    EXPECT_TRUE(
        waitUntil([&] { return page->remoteRenderer()->frame().size() == QSize(320, 240); }, 10s));
    // Accepting closes the ringing page too, and that closing must not count as a rejection.
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());

    supportEnds();
    ASSERT_TRUE(
        waitUntil([&] { return page.isNull() || !navigator->routes().contains(page); }, 5s));
    EXPECT_EQ(navigator->routes(), (QList<QWidget *>{dashboard.data(), dialog}));
    EXPECT_EQ(notifications.calls.size(), 1);
}
