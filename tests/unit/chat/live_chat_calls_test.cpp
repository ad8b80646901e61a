/*
 * Runs the support chat dialog's voice and video calls against a fake chat server, a fake
 * peer-connection engine and a clock moved by hand, then checks the bars, notices, timers and
 * socket frames that result. A start on the dialog puts a call_offer on the server; the tests then
 * play support by sending frames back, and the network by emitting a connection state. The chat
 * service, voice call service and platform registry are reached through instance(), so set-up
 * registers the fakes before building the coordinator and tear-down undoes this once the dialogs
 * are gone. The last test needs none of that and drives the in-call bar alone.
 */
#include "screens/calls/video_call_screen.h"
#include "services/calls/call_coordinator.h"
#include "services/calls/relay_servers.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/chat_service.h"
#include "services/platform/platform_registry.h"
#include "support/fake_camera_permission.h"
#include "support/fake_connectivity.h"
#include "support/fake_peer_connection.h"
#include "support/fake_short_sound_player.h"
#include "support/fake_webrtc_engine.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/calls/calling_overlay.h"
#include "widgets/calls/in_call_overlay.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace std::chrono_literals;

namespace live_chat_calls_test {

// Builds the frame with which support accepts a call. The default conversation is the id that the
// fixture's start route hands out. The name goes into the JSON unescaped, so it must hold no
// quotes or backslashes.
QString answerFrame(const QString &name, qint64 conversation = 42)
{
    // In the raw string "\r\n" stays as backslash sequences, which the JSON parser turns into line
    // breaks; real line breaks inside a JSON string would be invalid. Each arg() fills the lowest
    // placeholder left, so the conversation must come before the name.
    return QStringLiteral(R"({"type":"call_answer","conversation_id":%1,"answerer_name":"%2",)"
                          R"("sdp":"v=0\r\nm=audio 9 X 111\r\n","sdp_type":"answer"})")
        .arg(conversation)
        .arg(name);
}

} // namespace live_chat_calls_test

using namespace live_chat_calls_test;

// Gives each test a logged-in member, a navigator to open dialogs on and one coordinator that
// outlives those dialogs. Server replies, engine behaviour and time are all under the test's
// control, while socket traffic still needs the event loop to run, hence the many waits.
class LiveChatCallsTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        // A constant instead of a varying factor keeps the chat service's timing the same in every
        // run.
        ChatService::instance().setJitterForTests([] { return 1.0; });
        catalogue.emplace();
        PlatformRegistry &registry = PlatformRegistry::instance();
        registry.set<Connectivity>(connectivity);
        registry.set<WebRtcEngine>(engine);
        registry.set<ShortSoundPlayer>(sounds);
        registry.set<CameraPermission>(camera);
        // This reply fixes the conversation id at 42. The call frames sent by the tests carry the
        // same id, so both must change together.
        answer("/api/chat/start.php", R"({"success":true,"conversation_id":42})");
        answer("/api/chat/messages.php", R"({"success":true,"messages":[]})");
        // One admin is online: open() waits for that state, and the video test expects its page to
        // show this admin's name in shortened form.
        answer("/api/chat/support_status.php",
               R"({"success":true,"any_online":true,"online_admins":[{"name":"Eva Schmidt"}]})");
        // The fourth field, left out here, is the status of the credentials reply; the failure
        // tests set it to 500.
        backend.serveTurnCredentials(
            {"relay-secret", {QStringLiteral("turn:127.0.0.1:3478?transport=udp")}, 86400});
        // The member's calls, as the session holds them: the engine's signalling goes out over
        // the chat socket.
        ChatService &socket = ChatService::instance();
        calls = std::make_unique<CallCoordinator>(socket, VoiceCallService::instance(), socket);
        navigator = showNavigator(window, {1000, 800}, new Page());
    }

    // Takes things down against the order of set-up. The navigator goes first because its dialogs
    // were given a reference to the coordinator. The short spin lets queued events run while the
    // fakes are still registered, and the base fixture comes last.
    void TearDown() override
    {
        delete navigator;
        calls.reset();
        spinFor(30ms);
        PlatformRegistry &registry = PlatformRegistry::instance();
        registry.remove<Connectivity>();
        registry.remove<WebRtcEngine>();
        registry.remove<ShortSoundPlayer>();
        registry.remove<CameraPermission>();
        catalogue.reset();
        MemberSessionFixture::TearDown();
    }

    // Sets the JSON reply for a POST path. A test may call it again for a path that SetUp already
    // filled, as the offline test does, provided it does so before the dialog asks.
    void answer(const char *path, const QByteArray &body)
    {
        backend.setRoute("POST", QString::fromLatin1(path), FakeResponse::json(body));
    }

    static VoiceCallService &service() { return VoiceCallService::instance(); }
    FakeChatServer &chat() { return backend.chat(); }

    // Opens the dialog and waits until the socket is up and the support status has arrived. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value, so a
    // failed wait is reported but the dialog is still returned. With support offline the second
    // wait would fail; such a test has to call openOn() itself.
    LiveChatDialog *open()
    {
        LiveChatDialog *dialog =
            LiveChatDialog::openOn(*navigator, memberNumber, QStringLiteral("Max Muster"), *calls);
        EXPECT_TRUE(waitUntil([dialog] { return dialog->isConnected(); }));
        EXPECT_TRUE(waitUntil([dialog] { return dialog->isSupportOnline(); }));
        return dialog;
    }

    // Counts over all frames recorded so far, so a test with several calls must compare with an
    // earlier count or expect the running total. Each comparison adds 1 or 0.
    int framesOfType(const QString &type) const
    {
        int count = 0;
        for (const QString &frame : backend.chat().allFrames())
            count += FakeChatServer::typeOf(frame) == type;
        return count;
    }

    // Calls by voice and waits until the offer is on the socket.
    void callByVoice(LiveChatDialog *dialog)
    {
        // Taken before the click so that the wait is for this call's own offer. In a loop of five
        // calls a fixed "at least one" would already hold from the second call on. A failing
        // ASSERT leaves only this helper, not the test that called it.
        const int offers = framesOfType("call_offer");
        dialog->callButton()->click();
        ASSERT_TRUE(waitUntil([this, offers] { return framesOfType("call_offer") == offers + 1; }));
        ASSERT_EQ(service().callState(), CallState::calling);
    }

    // Returns once the answer has been applied as the remote description, so a connected() that
    // follows cannot overtake it.
    void supportAnswers(const QString &name)
    {
        chat().sendToAll(answerFrame(name));
        ASSERT_TRUE(waitUntil([] { return service().remoteDescriptionSet(); }));
    }

    // Plays the network's part on the newest peer connection, so a call must have created one
    // first. The tests read the effect straight afterwards, without a wait.
    void connected()
    {
        engine->lastConnection()->emitConnectionState(PeerConnectionState::connected);
    }

    // Moves the virtual clock in steps, with the event loop running between them, so the chat
    // socket's keep-alive pong comes back as it would.
    void advance(std::chrono::milliseconds duration)
    {
        // 25 s, for example, runs as steps of 10, 10 and 5 s with two spins between them. Nothing
        // spins after the last step, so a frame sent by a timer in that step has to be awaited by
        // the caller.
        while (duration > 0ms) {
            // The explicit template argument is needed because 10s is a seconds value and std::min
            // would otherwise see two different types.
            const std::chrono::milliseconds step =
                std::min<std::chrono::milliseconds>(duration, 10s);
            timers.advance(step);
            duration -= step;
            if (duration > 0ms)
                spinFor(20ms);
        }
    }

    // An empty string means that no notice is showing, whether the snackbar does not exist or is
    // merely hidden. The tests wait on it and compare with it in that sense.
    QString snackbarText() const
    {
        Snackbar *snackbar = navigator->snackbar();
        return snackbar && snackbar->isShowing() ? snackbar->text() : QString();
    }

    // Built with the fixture object, so the manual clock is already in place when SetUp runs, and
    // as the first of these members it is destroyed after the others.
    ManualTimers timers;
    // Optional so that it can begin after the base set-up and end before the base tear-down.
    std::optional<ScopedCatalogue> catalogue;
    QWidget window;
    // A plain pointer that TearDown deletes by hand, because it has to go before the coordinator.
    Navigator *navigator = nullptr;
    // The fixture keeps its own pointer to each registered fake, so tests can steer it and read
    // what it recorded.
    std::shared_ptr<FakeConnectivity> connectivity = std::make_shared<FakeConnectivity>();
    std::shared_ptr<FakeWebRtcEngine> engine = std::make_shared<FakeWebRtcEngine>();
    std::shared_ptr<FakeShortSoundPlayer> sounds = std::make_shared<FakeShortSoundPlayer>();
    std::shared_ptr<FakeCameraPermission> camera = std::make_shared<FakeCameraPermission>();
    std::unique_ptr<CallCoordinator> calls;
};

// Thirteen virtual seconds pass between the offer and the connection, yet the bar starts at 00:00:
// the time counts from the connected state, not from the offer or the answer.
TEST_F(LiveChatCallsTest, TheAnswerTurnsTheCallingBarIntoTheInCallBarFromZero)
{
    LiveChatDialog *dialog = open();
    EXPECT_TRUE(dialog->callButton()->isVisible());
    EXPECT_TRUE(dialog->callButton()->isEnabled());
    callByVoice(dialog);

    EXPECT_TRUE(dialog->callingOverlay()->isVisible());
    EXPECT_EQ(dialog->callingOverlay()->callingLabel()->text(), "Anrufen...");
    EXPECT_EQ(dialog->callingOverlay()->nameLabel()->text(), "Support");
    EXPECT_FALSE(dialog->inCallOverlay()->isVisible());
    // No second call while one starts; the buttons are gone meanwhile.
    EXPECT_FALSE(dialog->callButton()->isVisible());
    EXPECT_FALSE(dialog->videoButton()->isVisible());
    // Calls the start directly, since the hidden button can no longer be clicked; the start itself
    // has to turn down a second call. The spin gives a wrong second offer time to reach the server
    // before the counts are read.
    dialog->startCall();
    spinFor(20ms);
    EXPECT_EQ(framesOfType("call_offer"), 1);
    EXPECT_EQ(engine->requests.size(), 1);

    advance(10s);
    supportAnswers(QStringLiteral("Eva S."));
    advance(3s);
    connected();
    EXPECT_FALSE(dialog->callingOverlay()->isVisible());
    EXPECT_TRUE(dialog->inCallOverlay()->isVisible());
    EXPECT_EQ(dialog->inCallOverlay()->nameLabel()->text(), "Eva S.");
    EXPECT_EQ(dialog->inCallOverlay()->timeLabel()->text(), "00:00");
    advance(1s);
    EXPECT_EQ(dialog->inCallOverlay()->timeLabel()->text(), "00:01");

    dialog->inCallOverlay()->muteButton()->click();
    EXPECT_TRUE(service().isMuted());
    EXPECT_TRUE(dialog->inCallOverlay()->isMuted());
    EXPECT_EQ(dialog->inCallOverlay()->muteButton()->accessibleName(), "Stummschaltung aufheben");
}

// Checks both sides of the limit: nothing ends at 44,999 ms, and one more millisecond ends the
// call. In the second call the answer at 44 s stops the ring timer, so connecting at 49 s, beyond
// the limit, still works. Ten seconds later the bar reads 00:10, and the one call_end is still
// that of the first call.
TEST_F(LiveChatCallsTest, NoAnswerIn45SecondsEndsTheCallButAnAnswerAt44KeepsIt)
{
    LiveChatDialog *dialog = open();
    callByVoice(dialog);
    advance(44999ms);
    EXPECT_EQ(framesOfType("call_end"), 0);
    advance(1ms);
    ASSERT_TRUE(waitUntil([this] { return framesOfType("call_end") == 1; }));
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_EQ(snackbarText(), "Anruf konnte nicht verbunden werden");
    EXPECT_FALSE(dialog->callOverlaySlot()->isVisible());
    EXPECT_TRUE(dialog->callButton()->isVisible());

    callByVoice(dialog);
    advance(44s);
    supportAnswers(QStringLiteral("Eva S."));
    EXPECT_FALSE(dialog->isRingTimerActive());
    // The relay connection takes a few seconds more.
    advance(5s);
    connected();
    advance(10s);
    EXPECT_EQ(service().callState(), CallState::inCall);
    EXPECT_EQ(framesOfType("call_end"), 1);
    EXPECT_EQ(dialog->inCallOverlay()->timeLabel()->text(), "00:10");
}

TEST_F(LiveChatCallsTest, RefusalsAndBusyShowTheirNoticeAndSendNoEnd)
{
    LiveChatDialog *dialog = open();
    // A rejection without a reason reads like a plain refusal, and "timeout" gives the same text
    // as a call that nobody answered.
    const QList<std::pair<QString, QString>> cases = {
        {R"({"type":"call_rejected","conversation_id":42,"reason":"busy"})",
         "Support ist beschäftigt"},
        {R"({"type":"call_rejected","conversation_id":42,"reason":"rejected"})",
         "Anruf wurde abgelehnt"},
        {R"({"type":"call_rejected","conversation_id":42})", "Anruf wurde abgelehnt"},
        {R"({"type":"call_rejected","conversation_id":42,"reason":"timeout"})",
         "Anruf konnte nicht verbunden werden"},
        {R"({"type":"call_busy","conversation_id":42})",
         "Der Support ist bereits in einem anderen Anruf"},
    };
    for (const auto &[frame, notice] : cases) {
        // The second and third cases expect the same text, so a notice left over from the case
        // before could hide a missing one.
        navigator->snackbar()->dismiss();
        callByVoice(dialog);
        chat().sendToAll(frame);
        ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }))
            << frame.toStdString();
        EXPECT_EQ(snackbarText(), notice) << frame.toStdString();
        EXPECT_FALSE(dialog->callOverlaySlot()->isVisible()) << frame.toStdString();
        EXPECT_FALSE(dialog->isRingTimerActive()) << frame.toStdString();
    }
    // Holds for all five calls together: when the other side has already turned the call down, the
    // member's side sends no end of its own.
    EXPECT_EQ(framesOfType("call_end"), 0);
}

TEST_F(LiveChatCallsTest, ThePeersEndShowsCallEndedAndAnIdleEndShowsNothing)
{
    LiveChatDialog *dialog = open();
    chat().sendToAll(R"({"type":"call_ended","conversation_id":42})");
    // There is no event to wait for when nothing should happen, so the test allows a fixed time
    // for the frame to arrive.
    spinFor(100ms);
    EXPECT_EQ(snackbarText(), QString());

    callByVoice(dialog);
    supportAnswers(QStringLiteral("Eva S."));
    connected();
    advance(3s);
    chat().sendToAll(R"({"type":"call_ended","conversation_id":42})");
    ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }));
    EXPECT_EQ(snackbarText(), "Anruf beendet");
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Notice);
    // The duration is back at zero although the call ran for three seconds.
    EXPECT_EQ(dialog->callDuration(), 0s);
    EXPECT_EQ(framesOfType("call_end"), 0);
    // The name of the last answer stays until the next one.
    EXPECT_EQ(dialog->answererName(), "Eva S.");
}

// The two ways out differ: Escape takes the dialog away and leaves the call running in the objects
// held outside it, while the close button ends the call and sends call_end.
TEST_F(LiveChatCallsTest, TheCloseButtonEndsTheCallAndEscapeKeepsItRouted)
{
    LiveChatDialog *dialog = open();
    callByVoice(dialog);
    supportAnswers(QStringLiteral("Eva S."));
    connected();

    QTest::keyClick(dialog, Qt::Key_Escape);
    spinFor(50ms);
    // From here on the pointer is only compared, not followed, as the dialog may already be
    // destroyed.
    EXPECT_NE(navigator->top(), dialog);
    EXPECT_EQ(service().callState(), CallState::inCall);
    EXPECT_EQ(framesOfType("call_end"), 0);
    // With the dialog gone the engine still gets its conversation's events.
    chat().sendToAll(R"({"type":"call_ended","conversation_id":42})");
    ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }));
    EXPECT_EQ(framesOfType("call_end"), 0);

    // No call_end has been sent so far in this test, so the single one awaited below can only come
    // from the close button.
    LiveChatDialog *second = open();
    callByVoice(second);
    second->closeButton()->click();
    ASSERT_TRUE(waitUntil([this] { return framesOfType("call_end") == 1; }));
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_NE(navigator->top(), second);
}

TEST_F(LiveChatCallsTest, StartFailuresShowTheirNotice)
{
    LiveChatDialog *dialog = open();
    struct Case
    {
        // No value lets the microphone open normally, so that the start gets as far as the relay
        // credentials.
        std::optional<QString> audioError;
        int relayStatus;
        QString notice;
    };
    // Two audio errors have help texts of their own and any other, like the last one here, gets
    // the general text. A failed credentials reply reads like a call that could not be connected.
    const QList<Case> cases = {
        {QStringLiteral("NotFoundError: Requested device not found"), 200,
         "Kein Mikrofon gefunden. Schließen Sie ein Headset oder Mikrofon an und versuchen Sie es "
         "erneut."},
        {QStringLiteral("NotAllowedError: Permission denied"), 200,
         "Mikrofonzugriff ist blockiert. Aktivieren Sie ihn in Windows-Einstellungen → Datenschutz "
         "→ Mikrofon (oder den Datenschutz-Einstellungen Ihres Systems) und versuchen Sie es "
         "erneut."},
        {std::nullopt, 500, "Anruf konnte nicht verbunden werden"},
        {QStringLiteral("AbortError: something odd"), 200, "Fehler beim Starten des Anrufs"},
    };
    for (const Case &c : cases) {
        navigator->snackbar()->dismiss();
        // Without this, credentials kept from an earlier start could be used again and the 500
        // reply would go unnoticed.
        RelayServers::clearCache();
        engine->audioError = c.audioError;
        backend.serveTurnCredentials({"relay-secret",
                                      {QStringLiteral("turn:127.0.0.1:3478?transport=udp")},
                                      86400,
                                      c.relayStatus});
        dialog->callButton()->click();
        // Waits for the notice and not for the idle state, because the service is idle before the
        // start as well and that wait could end at once.
        ASSERT_TRUE(waitUntil([this] { return !snackbarText().isEmpty(); }))
            << c.notice.toStdString();
        EXPECT_EQ(snackbarText(), c.notice);
        EXPECT_EQ(service().callState(), CallState::idle);
        EXPECT_FALSE(dialog->isRingTimerActive());
        EXPECT_TRUE(dialog->callButton()->isVisible());
    }
}

// While the call sets up (here: waiting for the peer connection, after the relay credentials),
// the member's cancel shows nothing and support's end or "busy" shows only its own notice.
TEST_F(LiveChatCallsTest, WhatHappensWhileTheCallSetsUpShowsOnlyItsOwnNotice)
{
    LiveChatDialog *dialog = open();
    struct Case
    {
        const char *name;
        // What happens while the start is held at the gate; each action has to bring the service
        // back to idle.
        std::function<void()> during;
        QString notice;
        Snackbar::Kind kind;
    };
    // The cancel case expects no notice, so its kind is only a filler and the check on it is
    // skipped.
    const QList<Case> cases = {
        {"cancel", [dialog] { dialog->callingOverlay()->cancelButton()->click(); }, QString(),
         Snackbar::Kind::Error},
        {"support ends",
         [this] { chat().sendToAll(R"({"type":"call_ended","conversation_id":42})"); },
         QStringLiteral("Anruf beendet"), Snackbar::Kind::Notice},
        {"support is busy",
         [this] { chat().sendToAll(R"({"type":"call_busy","conversation_id":42})"); },
         QStringLiteral("Der Support ist bereits in einem anderen Anruf"), Snackbar::Kind::Error},
    };
    for (const Case &c : cases) {
        navigator->snackbar()->dismiss();
        // The closed gate holds the start at the peer connection. One waiter shows that the start
        // has got there, so the event below falls in the middle of the set-up and not before it.
        engine->connectionGate.close();
        const int offers = framesOfType("call_offer");
        dialog->callButton()->click();
        ASSERT_TRUE(waitUntil([this] { return engine->connectionGate.waiting() == 1; })) << c.name;
        ASSERT_TRUE(dialog->callingOverlay()->isVisible()) << c.name;
        c.during();
        ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; })) << c.name;
        // Opened only after the call is idle, so the abandoned start now runs on. It must notice
        // that its call is over: the checks below want no new offer, no second notice and no
        // connection left open.
        engine->connectionGate.open();
        spinFor(100ms);
        EXPECT_EQ(snackbarText(), c.notice) << c.name;
        if (!c.notice.isEmpty()) {
            EXPECT_EQ(navigator->snackbar()->kind(), c.kind) << c.name;
        }
        EXPECT_EQ(framesOfType("call_offer"), offers) << c.name;
        EXPECT_FALSE(dialog->callOverlaySlot()->isVisible()) << c.name;
        EXPECT_TRUE(dialog->callButton()->isVisible()) << c.name;
        EXPECT_EQ(engine->openConnections(), 0) << c.name;
    }
}

// Relay lists left without a relay once the "turns:" addresses are skipped end the start with
// its notice before any offer goes out.
TEST_F(LiveChatCallsTest, RelayListsWithOnlyTurnsAddressesFailBeforeTheOffer)
{
    LiveChatDialog *dialog = open();
    // The second list still has a "stun:" address after the skipping, but STUN only reports a
    // public address and relays nothing, so the start has to fail there too.
    const QList<QStringList> lists = {
        {QStringLiteral("turns:127.0.0.1:5349?transport=tcp")},
        {QStringLiteral("turns:127.0.0.1:5349?transport=tcp"),
         QStringLiteral("stun:127.0.0.1:3478")},
    };
    for (const QStringList &uris : lists) {
        navigator->snackbar()->dismiss();
        RelayServers::clearCache();
        backend.serveTurnCredentials({"relay-secret", uris, 86400});
        dialog->callButton()->click();
        ASSERT_TRUE(waitUntil([this] { return !snackbarText().isEmpty(); }));
        EXPECT_EQ(snackbarText(), "Anruf konnte nicht verbunden werden");
        // Zero is right in both rounds, since no start in this test gets as far as an offer.
        EXPECT_EQ(framesOfType("call_offer"), 0);
        EXPECT_EQ(service().callState(), CallState::idle);
    }
}

TEST_F(LiveChatCallsTest, AVideoCallOpensThePageAboveTheDialog)
{
    LiveChatDialog *dialog = open();
    dialog->videoButton()->click();
    ASSERT_TRUE(waitUntil([this] { return framesOfType("call_offer") == 1; }));
    EXPECT_EQ(camera->requests, 1);
    auto *page = qobject_cast<VideoCallScreen *>(navigator->top());
    ASSERT_NE(page, nullptr);
    // Comes from the online admin in the status reply, with the first name cut to its initial.
    EXPECT_EQ(page->peerName(), "E. Schmidt");
    EXPECT_TRUE(service().isVideoCall());
    EXPECT_TRUE(dialog->isRingTimerActive());
    // The dialog's bar runs underneath.
    EXPECT_TRUE(dialog->callingOverlay()->isVisibleTo(dialog));

    page->hangUpButton()->click();
    ASSERT_TRUE(waitUntil([this] { return framesOfType("call_end") == 1; }));
    // Gives the page time to close and a possible second call_end time to arrive; the count is
    // then checked once more.
    spinFor(20ms);
    EXPECT_EQ(navigator->top(), dialog);
    EXPECT_EQ(framesOfType("call_end"), 1);
}

TEST_F(LiveChatCallsTest, ARefusedVideoStartOpensNoPageAndAFailedPermissionStartsNothing)
{
    // Replaces the fixture's reply before the dialog opens, so this dialog finds nobody online.
    // That is also why open() is not used here.
    answer("/api/chat/support_status.php", R"({"success":true,"any_online":false})");
    LiveChatDialog *dialog =
        LiveChatDialog::openOn(*navigator, memberNumber, QStringLiteral("Max Muster"), *calls);
    ASSERT_TRUE(waitUntil([dialog] { return dialog->isConnected(); }));

    // A failed camera permission stops the start silently: it was asked for once, but there is no
    // offer, notice or page.
    camera->fail = true;
    dialog->startVideoCall();
    spinFor(50ms);
    EXPECT_EQ(camera->requests, 1);
    EXPECT_EQ(framesOfType("call_offer"), 0);
    EXPECT_EQ(snackbarText(), QString());
    EXPECT_EQ(navigator->top(), dialog);

    camera->fail = false;
    RelayServers::clearCache();
    backend.serveTurnCredentials(
        {"relay-secret", {QStringLiteral("turn:127.0.0.1:3478?transport=udp")}, 86400, 500});
    dialog->startVideoCall();
    ASSERT_TRUE(waitUntil([this] { return !snackbarText().isEmpty(); }));
    EXPECT_EQ(snackbarText(), "Anruf konnte nicht verbunden werden");
    EXPECT_EQ(navigator->top(), dialog);

    // Support offline: the page names "Support".
    backend.serveTurnCredentials(
        {"relay-secret", {QStringLiteral("turn:127.0.0.1:3478?transport=udp")}, 86400});
    // The cache is not cleared again after the 500 reply, so this start also relies on the failed
    // fetch not having been kept.
    dialog->startVideoCall();
    ASSERT_TRUE(waitUntil([this] { return qobject_cast<VideoCallScreen *>(navigator->top()); }));
    EXPECT_EQ(qobject_cast<VideoCallScreen *>(navigator->top())->peerName(), "Support");
}

// Uses no fixture: the overlay needs only the manual clock and the catalogue, which are built
// before it and outlive it.
TEST(InCallOverlayTest, TheMeterShowsItsPatternAndLiesFlatWhileMuted)
{
    ManualTimers timers;
    ScopedCatalogue catalogue;
    InCallOverlay overlay;
    // 3725 s is 3600 + 120 + 5, so the hours appear as a third field; the shorter calls above show
    // minutes and seconds only.
    overlay.setDuration(3725s);
    EXPECT_EQ(overlay.timeLabel()->text(), "01:02:05");
    overlay.show();
    EXPECT_TRUE(overlay.isMeterRunning());
    // Heights on the first show, before a tick. Both lists need barCount entries, because the
    // loops index them up to that count.
    const QList<qreal> before = {6, 10, 14, 10, 6};
    for (int bar = 0; bar < InCallOverlay::barCount; ++bar)
        EXPECT_DOUBLE_EQ(overlay.barHeight(bar), before[bar]) << bar;
    // Exactly one tick. The new heights are fractions worked out in floating point, hence the
    // small tolerance instead of an exact comparison.
    timers.advance(InCallOverlay::meterInterval);
    const QList<qreal> after = {7, 11.8, 8.8, 15.4, 10.6};
    for (int bar = 0; bar < InCallOverlay::barCount; ++bar)
        EXPECT_NEAR(overlay.barHeight(bar), after[bar], 1e-9) << bar;

    // Muting takes effect without another tick: each bar drops to 4, below the lowest height of
    // the moving pattern.
    overlay.setMuted(true);
    for (int bar = 0; bar < InCallOverlay::barCount; ++bar)
        EXPECT_DOUBLE_EQ(overlay.barHeight(bar), 4) << bar;
    EXPECT_EQ(overlay.muteButton()->accessibleName(), "Stummschaltung aufheben");
    overlay.setSpeakerOn(true);
    EXPECT_EQ(overlay.speakerButton()->accessibleName(), "Lautsprecher");
    // Hiding stops the meter, so its timer does not go on running for a bar that nobody sees.
    overlay.hide();
    EXPECT_FALSE(overlay.isMeterRunning());
}
