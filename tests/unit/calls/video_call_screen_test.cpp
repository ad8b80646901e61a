/*
 * Drives the video call page on a Navigator while the real VoiceCallService runs against a fake
 * WebRTC engine, recorded signalling and hand-moved timers. A test starts a call, lets the peer
 * answer and opens the page, before or after the answer depending on what it checks. It then
 * clicks buttons or plays the peer's part and looks at the page, the service and the navigator
 * together. Two pages lie below the call page, so a depth of 2 with chatStandIn on top means that
 * exactly the call page was closed.
 */
#include "screens/calls/video_call_screen.h"
#include "services/calls/voice_call_service.h"
#include "services/platform/platform_registry.h"
#include "support/fake_peer_connection.h"
#include "support/fake_short_sound_player.h"
#include "support/fake_webrtc_engine.h"
#include "support/manual_timers.h"
#include "support/member_session_fixture.h"
#include "support/navigator_window.h"
#include "support/recording_call_signaling.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/calls/call_time_text.h"
#include "widgets/calls/video_renderer.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace video_call_screen_test {

// Has an audio and a video section, matching the video call that startVideoCall() places.
const QString answerSdp = QStringLiteral("v=0\r\nm=audio 9 X 111\r\nm=video 9 X 96\r\n");

} // namespace video_call_screen_test

using namespace video_call_screen_test;

// The member session and the fake backend come from the base class. The service is a singleton, so
// this fixture puts its fakes around it instead of creating one.
class VideoCallScreenTest : public MemberSessionFixture
{
protected:
    void SetUp() override
    {
        MemberSessionFixture::SetUp();
        catalogue.emplace();
        // The fakes are registered before a test starts a call, and the fixture keeps its own
        // pointers to steer them.
        PlatformRegistry::instance().set<WebRtcEngine>(engine);
        PlatformRegistry::instance().set<ShortSoundPlayer>(sounds);
        backend.serveTurnCredentials(
            {"relay-secret", {QStringLiteral("turn:127.0.0.1:3478?transport=udp")}, 86400});
        service().setSignaling(&signaling);
        // The page opens over the live chat, which lies over the dashboard.
        navigator = showNavigator(window, {900, 700}, new Page());
        // The second route. A page closed twice would take this one away too, which the depth and
        // top() checks would show.
        navigator->push(chatStandIn = new Page());
    }

    void TearDown() override
    {
        // Roughly the reverse of SetUp: the widgets go first, while the engine, the catalogue and
        // the member session they were built on still stand.
        delete navigator;
        PlatformRegistry::instance().remove<WebRtcEngine>();
        PlatformRegistry::instance().remove<ShortSoundPlayer>();
        catalogue.reset();
        MemberSessionFixture::TearDown();
    }

    static VoiceCallService &service() { return VoiceCallService::instance(); }

    // The assertion leaves only this helper. If the start fails the test is marked as failed but
    // runs on.
    void startVideoCall() { ASSERT_TRUE(runTask(service().startCall(42, true))); }
    // Needs a started call, since lastConnection() is the one that call created. The answer alone
    // leaves the service in `calling`; the connected state is what moves it to `inCall`.
    void answerAndConnect()
    {
        runTask(service().handleCallAnswer(answerSdp, QStringLiteral("answer")));
        engine->lastConnection()->emitConnectionState(PeerConnectionState::connected);
    }

    // Pushes the page as a new top route, so it makes the depth 3.
    VideoCallScreen *open()
    {
        auto *page = new VideoCallScreen(QStringLiteral("Eva S."));
        navigator->push(page);
        return page;
    }

    // Time for the page's clock moves only through advance(), which lets the tests expect exact
    // seconds.
    ManualTimers timers;
    std::optional<ScopedCatalogue> catalogue;
    QWidget window;
    Navigator *navigator = nullptr;
    QWidget *chatStandIn = nullptr;
    std::shared_ptr<FakeWebRtcEngine> engine = std::make_shared<FakeWebRtcEngine>();
    std::shared_ptr<FakeShortSoundPlayer> sounds = std::make_shared<FakeShortSoundPlayer>();
    RecordingCallSignaling signaling;
};

TEST_F(VideoCallScreenTest, WhileCallingItSaysSoAndTheClockStartsAtTheAnswer)
{
    startVideoCall();
    // Opened before the answer, so the page has to follow the change to `inCall` by itself.
    VideoCallScreen *page = open();

    EXPECT_EQ(navigator->top(), page);
    EXPECT_TRUE(page->placeholder()->isVisible());
    EXPECT_EQ(page->placeholderLabel()->text(), "Anrufen...");
    EXPECT_EQ(page->statusLabel()->text(), "Anrufen...");
    EXPECT_EQ(page->titleLabel()->text(), "Eva S.");
    // The member's own camera, mirrored.
    EXPECT_TRUE(page->showsLocalVideo());
    EXPECT_TRUE(page->localRenderer()->isMirrored());
    EXPECT_FALSE(page->remoteRenderer()->isMirrored());
    // Five seconds of ringing must not count: the clock shows 00:00 at the answer below, not
    // 00:05.
    timers.advance(5s);
    EXPECT_EQ(page->statusLabel()->text(), "Anrufen...");

    answerAndConnect();
    EXPECT_EQ(page->statusLabel()->text(), "00:00");
    // Once connected, and until a picture arrives, the placeholder names the other side instead of
    // the calling text.
    EXPECT_EQ(page->placeholderLabel()->text(), "Eva S.");
    timers.advance(1s);
    EXPECT_EQ(page->statusLabel()->text(), "00:01");
    timers.advance(1s);
    // The two steps of one second since the answer, without the five before it.
    EXPECT_EQ(page->callDuration(), 2s);

    // The other side's picture replaces the placeholder.
    engine->lastConnection()->emitRemoteTrack(QStringLiteral("video"));
    EXPECT_TRUE(page->showsRemoteVideo());
    EXPECT_FALSE(page->placeholder()->isVisible());
    EXPECT_TRUE(page->remoteRenderer()->isVisible());
}

// The change to `inCall` was signalled before this page existed, so it has to read the service's
// state when it opens and start its clock from that.
TEST_F(VideoCallScreenTest, OpenedDuringTheCallTheClockStartsAtOnce)
{
    startVideoCall();
    answerAndConnect();
    VideoCallScreen *page = open();
    EXPECT_TRUE(page->isClockRunning());
    EXPECT_EQ(page->statusLabel()->text(), "00:00");
    timers.advance(3s);
    EXPECT_EQ(page->statusLabel()->text(), "00:03");
}

TEST_F(VideoCallScreenTest, CameraOffShowsTheCrossedOutCameraWhileTheOtherSideGoesOn)
{
    startVideoCall();
    answerAndConnect();
    // The remote track arrives before the page is opened, so the page must pick up a stream that
    // is already there.
    engine->lastConnection()->emitRemoteTrack(QStringLiteral("video"));
    VideoCallScreen *page = open();
    EXPECT_FALSE(page->cameraOffIcon()->isVisible());

    page->cameraButton()->click();
    EXPECT_TRUE(service().isCameraOff());
    EXPECT_TRUE(page->cameraOffIcon()->isVisible());
    // The icon takes the place of the member's own picture; the renderer is hidden, while the
    // remote side stays as it was.
    EXPECT_FALSE(page->localRenderer()->isVisible());
    EXPECT_TRUE(page->showsRemoteVideo());

    page->muteButton()->click();
    EXPECT_TRUE(service().isMuted());
    EXPECT_EQ(page->muteLabel()->text(), "Stumm");
    // An icon button has no readable text of its own for a screen reader, so the accessible name
    // has to follow the label.
    EXPECT_EQ(page->muteButton()->accessibleName(), "Stumm");
}

TEST_F(VideoCallScreenTest, AFailedCameraSwitchLeavesThePageAsItWasWithoutANotice)
{
    startVideoCall();
    answerAndConnect();
    VideoCallScreen *page = open();
    // Makes the fake engine refuse the switch. The click still reaches it, as the call count of 1
    // shows.
    engine->switchCameraError = QStringLiteral("the camera \"Test pattern 2\" cannot be linked");
    page->switchCameraButton()->click();
    // The switch runs as a task, so the event loop needs a moment before its outcome can be
    // checked.
    spinFor(20ms);
    EXPECT_EQ(engine->switchCameraCalls, 1);
    EXPECT_EQ(navigator->top(), page);
    EXPECT_TRUE(navigator->snackbar()->text().isEmpty());
    EXPECT_TRUE(page->showsLocalVideo());
    EXPECT_EQ(page->statusLabel()->text(), "00:00");
    EXPECT_EQ(service().callState(), CallState::inCall);
}

TEST_F(VideoCallScreenTest, HangUpEndsTheCallOnceAndClosesOnce)
{
    startVideoCall();
    answerAndConnect();
    VideoCallScreen *page = open();
    // Drops the offer sent while starting, so that only the hang-up's own messages are compared.
    signaling.sent.clear();

    page->hangUpButton()->click();
    spinFor(20ms);

    EXPECT_EQ(signaling.types(), QStringList{"call_end"});
    // The page can close for two reasons here, the button and the idle state that the button
    // causes. They must add up to one closed route.
    EXPECT_EQ(service().callState(), CallState::idle);
    // The idle state that followed did not close what lay below.
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->top(), chatStandIn);
}

TEST_F(VideoCallScreenTest, ThePeersEndClosesThePageOnce)
{
    startVideoCall();
    answerAndConnect();
    open();
    signaling.sent.clear();

    service().handleCallEnded();
    // The service signals idle again for an end that comes when it is already idle. That second
    // signal must not close chatStandIn.
    service().handleCallEnded();
    spinFor(20ms);

    // The peer ended the call, so no call_end goes back.
    EXPECT_TRUE(signaling.sent.isEmpty());
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(navigator->top(), chatStandIn);
}

TEST_F(VideoCallScreenTest, ClosingThePageKeepsTheCall)
{
    startVideoCall();
    VideoCallScreen *page = open();
    // Escape closes the page but is no hang-up: the service stays in `calling`.
    QTest::keyClick(page, Qt::Key_Escape);
    spinFor(20ms);
    EXPECT_EQ(navigator->top(), chatStandIn);
    EXPECT_EQ(service().callState(), CallState::calling);

    answerAndConnect();
    // With the page gone, the end of the call must find nothing to close.
    service().handleCallEnded();
    EXPECT_EQ(signaling.count(QStringLiteral("call_end")), 0);
    EXPECT_EQ(navigator->top(), chatStandIn);
}

// The page lives until the call ends, also when a dialog lies above it.
TEST_F(VideoCallScreenTest, TheCallsEndClosesThePageUnderADialog)
{
    startVideoCall();
    answerAndConnect();
    VideoCallScreen *page = open();
    // Becomes null if the page is deleted, which counts as closed just as well as a page that is
    // closed but still in memory.
    QPointer<VideoCallScreen> guard(page);
    auto *above = new QDialog;
    navigator->showDialog(above);
    ASSERT_EQ(navigator->top(), above);

    service().handleCallEnded();
    spinFor(20ms);
    EXPECT_TRUE(StillShown::isClosed(page) || guard.isNull());
    EXPECT_EQ(navigator->top(), above);
    // The dashboard, the chat and the dialog. It was 4 with the call page between the chat and the
    // dialog.
    EXPECT_EQ(navigator->depth(), 3);
    EXPECT_FALSE(navigator->routes().contains(page));
}

// The hour field appears at 3600 s and not before: 3599 is 59:59, 3600 is 01:00:00. For 3725, one
// hour leaves 125 s, which is 2 minutes and 5 seconds.
TEST(CallTimeTextTest, MinutesBelowAnHourAndHoursFromOneOn)
{
    const QList<std::pair<int, QString>> cases = {
        {0, "00:00"},       {7 * 60 + 5, "07:05"}, {3599, "59:59"},
        {3600, "01:00:00"}, {3605, "01:00:05"},    {3725, "01:02:05"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(callTimeText(std::chrono::seconds(seconds)), text) << seconds;
}
