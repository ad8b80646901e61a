// Incoming calls on the dashboard against the fake backend's chat socket, with the fake WebRTC
// engine standing in for media.
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "screens/calls/incoming_call_pages.h"
#include "screens/calls/native_call_screen.h"
#include "screens/calls/video_call_screen.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "services/calls/call_coordinator.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/chat_service.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "support/dashboard_call_fixture.h"
#include "support/fake_desktop_notifications.h"
#include "support/fake_peer_connection.h"
#include "support/fake_short_sound_player.h"
#include "support/fake_webrtc_engine.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "widgets/calls/call_round_button.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/snackbar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace dashboard_calls_test {

using Json = nlohmann::ordered_json;
const QString kAudioOffer = QStringLiteral(
    "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n"
    "a=mid:audio0\r\n");
const QString kVideoOffer = QStringLiteral(
    "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n"
    "a=mid:audio0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\na=sendrecv\r\n"
    "a=mid:video1\r\n");

QString offerFrame(qint64 conversation, const QString &sdp = kAudioOffer)
{
    Json frame = Json::object();
    frame["type"] = "call_offer";
    frame["conversation_id"] = conversation;
    frame["caller_id"] = 9;
    frame["caller_name"] = "Eva";
    frame["sdp"] = sdp.toStdString();
    frame["sdp_type"] = "offer";
    return QString::fromStdString(frame.dump());
}

} // namespace dashboard_calls_test

using namespace dashboard_calls_test;

class DashboardCallsTest : public DashboardCallFixture
{
protected:
    void SetUp() override
    {
        DashboardCallFixture::SetUp();
        auto &registry = PlatformRegistry::instance();
        registry.set<DesktopNotifications>(notifier);
        registry.set<WebRtcEngine>(engine);
        registry.set<ShortSoundPlayer>(sounds);
        backend.serveTurnCredentials(
            {"relay-secret", {"turn:127.0.0.1:3478?transport=udp"}, 86400});
        timers.pinClock();
    }

    void TearDown() override
    {
        DashboardCallFixture::TearDown();
        auto &registry = PlatformRegistry::instance();
        registry.remove<DesktopNotifications>();
        registry.remove<WebRtcEngine>();
        registry.remove<ShortSoundPlayer>();
    }

    // The dashboard, joined to the member's support conversation 77.
    void open() { ASSERT_TRUE(openDashboard()); }

    void offer(qint64 conversation, const QString &sdp = kAudioOffer)
    {
        backend.chat().send(connection, offerFrame(conversation, sdp));
        spinFor(30ms);
    }
    bool waitSent(const QString &type, int count = 1)
    {
        return waitUntil([&] { return sent(type).size() >= count; });
    }
    int callNotices() const
    {
        int found = 0;
        for (const auto &notice : notifier->posted)
            found += notice.title == QStringLiteral("Eingehender Anruf") ? 1 : 0;
        return found;
    }
    static VoiceCallService &service() { return VoiceCallService::instance(); }
    NativeCallScreen *topCallPage() const
    {
        return qobject_cast<NativeCallScreen *>(navigator->top());
    }
    // Accepts the ringing page and waits for the active page.
    bool accept()
    {
        NativeCallScreen *ringing = dashboard->ringingPage();
        if (!ringing)
            return false;
        ringing->acceptButton()->click();
        return waitUntil([&] { return dashboard->activeCallPage() != nullptr; });
    }

    ManualTimers timers;
    std::shared_ptr<FakeDesktopNotifications> notifier =
        std::make_shared<FakeDesktopNotifications>();
    std::shared_ptr<FakeWebRtcEngine> engine = std::make_shared<FakeWebRtcEngine>();
    std::shared_ptr<FakeShortSoundPlayer> sounds = std::make_shared<FakeShortSoundPlayer>();
};

TEST_F(DashboardCallsTest, AnAcceptedOfferAnswersAndTheActivePageFollowsTheCall)
{
    open();
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    NativeCallScreen *ringing = dashboard->ringingPage();
    EXPECT_EQ(navigator->top(), ringing);
    EXPECT_TRUE(ringing->isRingingFace());
    EXPECT_EQ(ringing->callerLabel()->text(), QStringLiteral("Eva"));
    EXPECT_FALSE(ringing->settings().isVideo);
    EXPECT_EQ(service().callState(), CallState::ringing);
    ASSERT_TRUE(waitUntil([&] { return callNotices() == 1; }));
    EXPECT_TRUE(notifier->posted.last().body.startsWith(QStringLiteral("Eva ")));

    ASSERT_TRUE(accept());
    ASSERT_TRUE(waitSent(QStringLiteral("call_answer")));
    NativeCallScreen *active = dashboard->activeCallPage();
    EXPECT_EQ(navigator->top(), active);
    EXPECT_FALSE(active->isRingingFace());
    EXPECT_EQ(active->durationLabel()->text(), QStringLiteral("00:00"));
    EXPECT_TRUE(dashboard->callPages()->isCallClockRunning());
    EXPECT_EQ(sent(QStringLiteral("call_reject")).size(), 0);
    EXPECT_EQ(callNotices(), 1);

    // The answer goes out exactly as the chat socket writes it, and the engine's candidates
    // follow with an integer m-line index.
    const Json answer = Json::parse(sent(QStringLiteral("call_answer")).first().toStdString());
    EXPECT_EQ(answer["conversation_id"], 77);
    engine->lastConnection()->emitLocalCandidate(
        QStringLiteral("candidate:1 1 UDP 5 127.0.0.1 5000 typ relay raddr 127.0.0.1 rport 1"),
        QStringLiteral("audio0"), 0);
    ASSERT_TRUE(waitSent(QStringLiteral("ice_candidate")));
    const Json candidate = Json::parse(sent(QStringLiteral("ice_candidate")).first().toStdString());
    EXPECT_TRUE(candidate["sdp_mline_index"].is_number_integer());

    // Quality by the ICE state; the clock by the second.
    auto peer = engine->lastConnection();
    peer->emitIceConnectionState(IceConnectionState::checking);
    EXPECT_EQ(active->qualityPill()->text(), QStringLiteral("Schwach"));
    peer->emitIceConnectionState(IceConnectionState::connected);
    peer->emitConnectionState(PeerConnectionState::connected);
    EXPECT_EQ(active->qualityPill()->text(), QStringLiteral("Gut"));
    timers.advance(3s);
    EXPECT_EQ(active->durationLabel()->text(), QStringLiteral("00:03"));
    peer->emitIceConnectionState(IceConnectionState::disconnected);
    EXPECT_EQ(active->qualityPill()->text(), QStringLiteral("Getrennt"));

    // Mute shows at once.
    active->muteButton()->click();
    EXPECT_TRUE(service().isMuted());
    EXPECT_EQ(active->muteButton()->label(), QStringLiteral("Stumm"));

    // The peer hangs up: the coordinator ends the engine's call and the page closes.
    backend.chat().send(connection,
                        QStringLiteral(R"({"type":"call_ended","conversation_id":77})"));
    ASSERT_TRUE(waitUntil([&] { return dashboard->activeCallPage() == nullptr; }, 1s));
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_FALSE(dashboard->callPages()->isCallClockRunning());
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 0);
}

TEST_F(DashboardCallsTest, HangingUpEndsTheCallOnceAndClosesThePage)
{
    open();
    offer(77);
    ASSERT_TRUE(accept());
    dashboard->activeCallPage()->endButton()->click();
    ASSERT_TRUE(waitSent(QStringLiteral("call_end")));
    spinFor(30ms);
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 1);
    EXPECT_EQ(dashboard->activeCallPage(), nullptr);
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_EQ(engine->liveStreams(), 0);
}

TEST_F(DashboardCallsTest, RejectingSendsOneRefusalAndALaterOfferRingsAgain)
{
    open();
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    dashboard->ringingPage()->rejectButton()->click();
    ASSERT_TRUE(waitSent(QStringLiteral("call_reject")));
    EXPECT_EQ(sent(QStringLiteral("call_reject")),
              QStringList{R"({"type":"call_reject","conversation_id":77,"reason":"rejected"})"});
    EXPECT_EQ(dashboard->ringingPage(), nullptr);
    EXPECT_EQ(service().callState(), CallState::idle);
    timers.advance(61s);
    spinFor(20ms);
    EXPECT_EQ(sent(QStringLiteral("call_reject")).size(), 1);

    timers.advance(5s);
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    EXPECT_EQ(service().callState(), CallState::ringing);
    EXPECT_TRUE(waitUntil([&] { return callNotices() == 2; }));
}

TEST_F(DashboardCallsTest, LeftAloneThePageRefusesOnceAfterSixtySeconds)
{
    open();
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    timers.advance(59s);
    spinFor(20ms);
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
    timers.advance(1s);
    ASSERT_TRUE(waitSent(QStringLiteral("call_reject")));
    timers.advance(60s);
    spinFor(20ms);
    EXPECT_EQ(sent(QStringLiteral("call_reject")).size(), 1);
    EXPECT_EQ(dashboard->ringingPage(), nullptr);
    EXPECT_EQ(service().callState(), CallState::idle);
}

TEST_F(DashboardCallsTest, EscapeLeavesThePageRinging)
{
    open();
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(navigator, &escape);
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(navigator->top(), dashboard->ringingPage());
    EXPECT_EQ(service().callState(), CallState::ringing);
}

TEST_F(DashboardCallsTest, EveryOfferGoesToTheEngineWithOneNoticeEach)
{
    open();
    // Another conversation than the member's support conversation rings too: the server
    // decides who may call.
    offer(42);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    EXPECT_EQ(service().conversationId(), 42);
    ASSERT_TRUE(waitUntil([&] { return callNotices() == 1; }));
    dashboard->ringingPage()->rejectButton()->click();
    ASSERT_TRUE(waitSent(QStringLiteral("call_reject")));

    // While the member's call runs, any offer is answered "busy" by the engine, without a page
    // but with its notice.
    offer(77);
    ASSERT_TRUE(accept());
    offer(42);
    ASSERT_TRUE(waitSent(QStringLiteral("call_reject"), 2));
    EXPECT_EQ(sent(QStringLiteral("call_reject")).last(),
              QStringLiteral(R"({"type":"call_reject","conversation_id":42,"reason":"busy"})"));
    spinFor(30ms);
    EXPECT_EQ(navigator->top(), dashboard->activeCallPage());
    EXPECT_EQ(dashboard->ringingPage(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return callNotices() == 3; }));
    spinFor(30ms);
    EXPECT_EQ(callNotices(), 3);
    EXPECT_EQ(service().conversationId(), 77);
    EXPECT_NE(service().callState(), CallState::idle);
}

TEST_F(DashboardCallsTest, ACallerGivingUpClosesTheRingingPage)
{
    open();
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    backend.chat().send(connection,
                        QStringLiteral(R"({"type":"call_ended","conversation_id":77})"));
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() == nullptr; }));
    timers.advance(61s);
    spinFor(20ms);
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
}

TEST_F(DashboardCallsTest, AFailedAcceptClosesThePageWithItsOwnNotice)
{
    open();
    engine->audioError = QStringLiteral("NotFoundError: Requested device not found");
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() == nullptr; }));
    Snackbar *snackbar = navigator->snackbar();
    EXPECT_TRUE(snackbar->text().startsWith(QStringLiteral("Kein Mikrofon gefunden.")));
    EXPECT_EQ(snackbar->kind(), Snackbar::Kind::Error);
    ASSERT_TRUE(waitSent(QStringLiteral("call_end")));
    timers.advance(61s);
    spinFor(30ms);
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 1);
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
    EXPECT_EQ(dashboard->activeCallPage(), nullptr);

    // A later failure of another kind shows its own text, not the stale microphone one.
    engine->audioError.reset();
    engine->failRemoteDescription = true;
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() == nullptr; }));
    EXPECT_EQ(snackbar->text(), QStringLiteral("Fehler beim Starten des Anrufs"));
}

TEST_F(DashboardCallsTest, SigningOutEndsTheCallBeforeTheSocketCloses)
{
    open();
    offer(77);
    ASSERT_TRUE(accept());
    dashboard->logout();
    ASSERT_TRUE(waitUntil([&] { return backend.chat().openConnectionCount() == 0; }));
    const QStringList types = backend.chat().frameTypes(connection);
    EXPECT_EQ(types.count(QStringLiteral("call_end")), 1);
    EXPECT_EQ(types.last(), QStringLiteral("call_end"));
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_EQ(engine->liveStreams(), 0);
    EXPECT_EQ(engine->openConnections(), 0);
}

TEST_F(DashboardCallsTest, StoppingTheSessionEndsTheCall)
{
    open();
    offer(77);
    ASSERT_TRUE(accept());
    session()->stop();
    ASSERT_TRUE(waitSent(QStringLiteral("call_end")));
    spinFor(30ms);
    EXPECT_EQ(sent(QStringLiteral("call_end")).size(), 1);
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_EQ(engine->liveStreams(), 0);
    EXPECT_TRUE(waitUntil([&] { return dashboard->activeCallPage() == nullptr; }));
}

// The coordinator's signalling reaches the socket as exactly the frame of its type.
TEST_F(DashboardCallsTest, TheSignallingGoesOutWithExactlyTheFrameKeys)
{
    open();
    CallCoordinator &calls = session()->calls();
    struct Row
    {
        std::function<void()> send;
        const char *frame;
    };
    const Row rows[] = {
        {[&] { calls.sendCallOffer(77, QStringLiteral("o"), QStringLiteral("offer")); },
         R"({"type":"call_offer","conversation_id":77,"sdp":"o","sdp_type":"offer"})"},
        {[&] { calls.sendCallAnswer(77, QStringLiteral("a"), QStringLiteral("answer")); },
         R"({"type":"call_answer","conversation_id":77,"sdp":"a","sdp_type":"answer"})"},
        {[&] { calls.sendCallReject(42, QStringLiteral("busy")); },
         R"({"type":"call_reject","conversation_id":42,"reason":"busy"})"},
        {[&] { calls.sendCallEnd(77); }, R"({"type":"call_end","conversation_id":77})"},
        {[&] { calls.sendIceCandidate(77, QStringLiteral("c"), QStringLiteral("0"), 1); },
         R"({"type":"ice_candidate","conversation_id":77,"candidate":"c","sdp_mid":"0","sdp_mline_index":1})"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.frame);
        backend.chat().clearRecords();
        row.send();
        ASSERT_TRUE(waitUntil([&] { return !backend.chat().allFrames().isEmpty(); }));
        spinFor(20ms);
        EXPECT_EQ(backend.chat().allFrames(), QStringList{QString::fromUtf8(row.frame)});
    }
}

// Support hangs up while the member's accept still sets up: the ringing page closes as when
// the caller gives up, and nothing failed.
TEST_F(DashboardCallsTest, ACallerHangingUpDuringTheAcceptClosesThePageQuietly)
{
    open();
    engine->mediaGate.close();
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return engine->mediaGate.waiting() == 1; }));
    backend.chat().send(connection,
                        QStringLiteral(R"({"type":"call_ended","conversation_id":77})"));
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() == nullptr; }));
    engine->mediaGate.open();
    spinFor(50ms);
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    EXPECT_EQ(dashboard->activeCallPage(), nullptr);
    EXPECT_EQ(navigator->top(), dashboard.data());
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_EQ(engine->liveStreams(), 0);
    EXPECT_TRUE(sent(QStringLiteral("call_answer")).isEmpty());
    timers.advance(61s);
    spinFor(20ms);
    EXPECT_TRUE(sent(QStringLiteral("call_reject")).isEmpty());
}

// "Ablehnen" while the accept still sets up refuses the call once and opens no active page.
TEST_F(DashboardCallsTest, RejectingDuringTheAcceptRefusesOnce)
{
    open();
    engine->mediaGate.close();
    offer(77);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    NativeCallScreen *ringing = dashboard->ringingPage();
    ringing->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return engine->mediaGate.waiting() == 1; }));
    ringing->rejectButton()->click();
    ASSERT_TRUE(waitSent(QStringLiteral("call_reject")));
    EXPECT_EQ(service().callState(), CallState::idle);
    engine->mediaGate.open();
    spinFor(50ms);
    EXPECT_EQ(sent(QStringLiteral("call_reject")),
              QStringList{R"({"type":"call_reject","conversation_id":77,"reason":"rejected"})"});
    EXPECT_TRUE(sent(QStringLiteral("call_answer")).isEmpty());
    EXPECT_EQ(dashboard->ringingPage(), nullptr);
    EXPECT_EQ(dashboard->activeCallPage(), nullptr);
    EXPECT_FALSE(qobject_cast<VideoCallScreen *>(navigator->top()));
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    EXPECT_EQ(engine->liveStreams(), 0);
}

TEST_F(DashboardCallsTest, AnAcceptedVideoOfferOpensTheVideoPage)
{
    open();
    offer(77, kVideoOffer);
    ASSERT_TRUE(waitUntil([&] { return dashboard->ringingPage() != nullptr; }));
    EXPECT_TRUE(dashboard->ringingPage()->settings().isVideo);
    dashboard->ringingPage()->acceptButton()->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<VideoCallScreen *>(navigator->top()); }));
    auto *video = qobject_cast<VideoCallScreen *>(navigator->top());
    EXPECT_EQ(video->peerName(), QStringLiteral("Eva"));
    EXPECT_EQ(dashboard->ringingPage(), nullptr);
    EXPECT_EQ(dashboard->activeCallPage(), nullptr);
    EXPECT_TRUE(service().isVideoCall());
    EXPECT_TRUE(waitSent(QStringLiteral("call_answer")));
}
