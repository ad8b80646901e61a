// The member's call coordinator without widgets: which offers ring, what goes out for each step
// of a call and in which form, which follow-up frames reach the engine, and what a start or an
// accept that is cancelled while it sets up reports. The engine is the real one on the fake
// WebRTC engine; the chat socket's streams are emitted directly; timers are manual.
#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/calls/call_coordinator.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/call_answer_event.h"
#include "services/chat/call_ended_event.h"
#include "services/chat/call_offer_event.h"
#include "services/chat/call_rejected_event.h"
#include "services/chat/chat_service.h"
#include "services/chat/ice_candidate_event.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_camera_permission.h"
#include "support/fake_peer_connection.h"
#include "support/fake_short_sound_player.h"
#include "support/fake_storage.h"
#include "support/fake_webrtc_engine.h"
#include "support/manual_timers.h"
#include "support/recording_call_signaling.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace call_coordinator_test {

using Json = nlohmann::ordered_json;
const QString kRelay = QStringLiteral("turn:127.0.0.1:3478?transport=udp");
const QString kRelayCandidate =
    QStringLiteral("candidate:1 1 UDP 505414655 127.0.0.1 49229 typ relay raddr 127.0.0.1 rport 5");
// The two offers share the same audio section. The second adds a video section, and that is what
// makes an offer ring as a video call.
const QString kAudioOffer = QStringLiteral(
    "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n"
    "a=mid:audio0\r\n");
const QString kVideoOffer = QStringLiteral(
    "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n"
    "a=mid:audio0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\na=sendrecv\r\n"
    "a=mid:video1\r\n");

// The caller is the same in every offer, so tests tell offers apart by conversation and
// description.
CallOfferEvent offerFor(qint64 conversation, const QString &sdp = kAudioOffer)
{
    CallOfferEvent offer;
    offer.conversationId = conversation;
    offer.callerId = QStringLiteral("9");
    offer.callerName = QStringLiteral("Eva");
    offer.sdp = sdp;
    return offer;
}

} // namespace call_coordinator_test

using namespace call_coordinator_test;

// Public: the tables' steps reach into the fixture.
class CallCoordinatorTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so it
        // has to cope with a coordinator that was not created.
        ASSERT_TRUE(backend.start());
        // Built only once the backend runs, which is why the member is optional.
        environment.emplace(backend, BackendEnvironment::Trust::System);
        auto &registry = PlatformRegistry::instance();
        // The fakes are registered before fresh() creates the first engine and coordinator that
        // use them.
        registry.set<WebRtcEngine>(webrtc);
        registry.set<ShortSoundPlayer>(sounds);
        registry.set<CameraPermission>(camera);
        runTask(ApiService::instance().saveTokens(QStringLiteral("access-token"),
                                                  QStringLiteral("refresh-token"),
                                                  QStringLiteral("A12345")));
        backend.serveTurnCredentials({"relay-secret", {kRelay}, 86400});
        fresh();
    }
    void TearDown() override
    {
        // Destroying the coordinator ends a running call and unhooks it from the engine, so it
        // goes before the engine is reset and the fakes are removed.
        coordinator.reset();
        VoiceCallService::resetForTests();
        auto &registry = PlatformRegistry::instance();
        registry.remove<WebRtcEngine>();
        registry.remove<ShortSoundPlayer>();
        registry.remove<CameraPermission>();
    }

    // A fresh engine and coordinator, with nothing recorded.
    void fresh()
    {
        // The order matters: a coordinator destroyed during a call still sends its end, so the
        // recorded frames are cleared afterwards. The fake WebRTC engine is overwritten in place,
        // which keeps the registered pointer valid. The camera and the backend's relay credentials
        // are not reset, so a test that changes them must set them again itself.
        coordinator.reset();
        VoiceCallService::resetForTests();
        *webrtc = FakeWebRtcEngine();
        signaling.sent.clear();
        events.clear();
        LoggerService::instance().resetForTests();
        coordinator =
            std::make_unique<CallCoordinator>(ChatService::instance(), engine(), signaling);
        // The coordinator is both sender and context of the connections below, so they go away
        // with it and fresh() can connect anew without doubling events.
        CallCoordinator *c = coordinator.get();
        // Each signal becomes one short line in the order it arrives, so a test can compare the
        // whole sequence at once, for example "incoming 5 video".
        QObject::connect(c, &CallCoordinator::incomingCall, c, [this](const CallInvite &invite) {
            events << QStringLiteral("incoming %1%2")
                          .arg(invite.conversationId)
                          .arg(invite.isVideo ? QStringLiteral(" video") : QString());
        });
        QObject::connect(c, &CallCoordinator::incomingCallAccepted, c,
                         [this](const CallInvite &invite, bool video) {
                             events << QStringLiteral("accepted %1%2")
                                           .arg(invite.conversationId)
                                           .arg(video ? QStringLiteral(" video") : QString());
                         });
        // The reason is optional and is written as "none" when absent.
        QObject::connect(c, &CallCoordinator::callFailed, c, [this](const CallFailure &failure) {
            events << QStringLiteral("failed %1 %2 %3")
                          .arg(failure.stage == CallFailure::Stage::start ? "start" : "accept")
                          .arg(failure.conversationId)
                          .arg(failure.reason ? callStartFailureName(*failure.reason)
                                              : QStringLiteral("none"));
        });
        QObject::connect(c, &CallCoordinator::callStarted, c, [this](qint64 id, bool video) {
            events << QStringLiteral("started %1%2").arg(id).arg(video ? " video" : "");
        });
        QObject::connect(c, &CallCoordinator::callStartAbandoned, c,
                         [this](qint64 id) { events << QStringLiteral("abandoned %1").arg(id); });
        QObject::connect(c, &CallCoordinator::callAnswered, c,
                         [this](qint64 id, const QString &name, const QString &) {
                             events << QStringLiteral("answered %1 %2").arg(id).arg(name);
                         });
        QObject::connect(c, &CallCoordinator::callRejected, c,
                         [this](qint64 id, const QString &reason) {
                             events << QStringLiteral("rejected %1 %2").arg(id).arg(reason);
                         });
        // Records the state the call had before it ended, not the idle state that follows.
        QObject::connect(c, &CallCoordinator::callEnded, c, [this](qint64 id, CallState before) {
            events << QStringLiteral("ended %1 %2").arg(id).arg(callStateName(before));
        });
        QObject::connect(c, &CallCoordinator::callBusy, c,
                         [this](qint64 id) { events << QStringLiteral("busy %1").arg(id); });
    }

    static VoiceCallService &engine() { return VoiceCallService::instance(); }
    static ChatService &chat() { return ChatService::instance(); }

    // Emits the offer without running the event loop. Tests check the result right after, so the
    // decision to ring or refuse has to be made within the emit.
    void offer(qint64 conversation, const QString &sdp = kAudioOffer)
    {
        Q_EMIT chat().callOfferStream(offerFor(conversation, sdp));
    }
    void answerFrom(qint64 conversation)
    {
        CallAnswerEvent event;
        event.conversationId = conversation;
        event.answererName = QStringLiteral("Eva");
        event.sdp = QStringLiteral("v=0\r\nm=audio 9 X 111\r\n");
        Q_EMIT chat().callAnswerStream(event);
        // Lets the engine finish the work it does through the event loop, so the caller can check
        // the description and the candidates directly.
        spinFor(20ms);
    }
    void candidateFrom(qint64 conversation)
    {
        IceCandidateEvent event;
        event.conversationId = conversation;
        event.candidate = kRelayCandidate;
        event.sdpMid = QStringLiteral("audio0");
        Q_EMIT chat().iceCandidateStream(event);
        spinFor(10ms);
    }
    // Returns without running the event loop, like the end frame below, so its effect must be
    // there at once.
    void rejectedFrom(qint64 conversation, const QString &reason = QStringLiteral("rejected"))
    {
        CallRejectedEvent event;
        event.conversationId = conversation;
        event.reason = reason;
        Q_EMIT chat().callRejectedStream(event);
    }
    void endedFrom(qint64 conversation)
    {
        CallEndedEvent event;
        event.conversationId = conversation;
        Q_EMIT chat().callEndedStream(event);
    }
    // Accepts the ringing offer and waits for its outcome.
    void acceptRinging()
    {
        coordinator->acceptIncoming();
        // Waits for the attempt to finish, whether it succeeded or failed. The result of the wait
        // is not checked here, so callers look at the events or the engine's state.
        waitUntil([&] { return !coordinator->isAccepting(); });
    }
    void startCall(qint64 conversation = 77, bool video = false)
    {
        coordinator->startCall(conversation, video);
        waitUntil([&] { return !coordinator->isStarting(); });
    }
    // Looks for the text as a part of a message, among the entries logged since the last fresh().
    bool logged(const QString &text) const
    {
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.message.contains(text))
                return true;
        }
        return false;
    }

    FakeStorage storage;
    ManualTimers timers;
    FakeBackend backend;
    // Declared after the backend, so it is destroyed before the backend it was built on.
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeWebRtcEngine> webrtc = std::make_shared<FakeWebRtcEngine>();
    std::shared_ptr<FakeShortSoundPlayer> sounds = std::make_shared<FakeShortSoundPlayer>();
    std::shared_ptr<FakeCameraPermission> camera = std::make_shared<FakeCameraPermission>();
    // Declared before the coordinator, so it outlives it and can record the end frame sent during
    // destruction.
    RecordingCallSignaling signaling;
    std::unique_ptr<CallCoordinator> coordinator;
    QStringList events;
};

// Every offer goes to the engine; only one that rings is announced. Whether the member's
// support conversation is known plays no part: the server decides who may call.
TEST_F(CallCoordinatorTest, OfferDecisions)
{
    struct Row
    {
        const char *name;
        // Brings a new coordinator into the state the row describes. Its own events and frames
        // count too, so the expected lists hold those of the set-up followed by those of the
        // tested offer.
        std::function<void(CallCoordinatorTest &)> reach;
        qint64 offered;
        QStringList announced;
        QStringList sent;
        CallState after;
    };
    const Row rows[] = {
        {"idle, the support conversation",
         [](CallCoordinatorTest &) {},
         77,
         {"incoming 77"},
         {},
         CallState::ringing},
        {"idle, another conversation (or none known yet)",
         [](CallCoordinatorTest &) {},
         99,
         {"incoming 99"},
         {},
         CallState::ringing},
        {"ringing",
         [](CallCoordinatorTest &t) { t.offer(77); },
         78,
         {"incoming 77"},
         {"call_reject"},
         CallState::ringing},
        {"in a call",
         [](CallCoordinatorTest &t) {
             t.offer(77);
             t.acceptRinging();
             // Accepting alone leaves the call connecting. The fake connection has to report
             // itself connected before the engine counts as in a call.
             t.webrtc->lastConnection()->emitConnectionState(PeerConnectionState::connected);
         },
         78,
         {"incoming 77", "accepted 77"},
         {"call_answer", "call_reject"},
         CallState::inCall},
        {"calling support",
         [](CallCoordinatorTest &t) { t.startCall(77); },
         78,
         {"started 77"},
         {"call_offer", "call_reject"},
         CallState::calling},
    };
    for (const Row &row : rows) {
        fresh();
        row.reach(*this);
        offer(row.offered);
        EXPECT_EQ(events, row.announced) << row.name;
        EXPECT_EQ(signaling.types(), row.sent) << row.name;
        // A refused second offer must leave the first call as it was: still ringing, connected or
        // calling.
        EXPECT_EQ(engine().callState(), row.after) << row.name;
        // With no frame expected the index is -1, for which value() returns an empty string, so
        // the check is skipped. With an answer and a refusal expected it is 1, the refusal.
        if (signaling.types().value(row.sent.size() - 1) == QLatin1String("call_reject")) {
            // The refusal names the new conversation, 78, not the one that is ringing or in a
            // call. Comparing the text fixes the order of the fields as well.
            EXPECT_EQ(signaling.sent.last().dump(),
                      R"({"type":"call_reject","conversation_id":78,"reason":"busy"})")
                << row.name;
        }
    }
    // A video offer rings with the camera sign.
    fresh();
    offer(5, kVideoOffer);
    EXPECT_EQ(events, QStringList{"incoming 5 video"});
}

// What goes out for each step, exactly as the chat socket writes it, each with its log line.
TEST_F(CallCoordinatorTest, TypedSignalling)
{
    struct Row
    {
        const char *name;
        std::function<void(CallCoordinatorTest &)> step;
        QString frame; // the last frame, with "SDP" for a description
    };
    const Row rows[] = {
        {"offer", [](CallCoordinatorTest &t) { t.startCall(77); },
         R"({"type":"call_offer","conversation_id":77,"sdp":SDP,"sdp_type":"offer"})"},
        {"answer",
         [](CallCoordinatorTest &t) {
             t.offer(77);
             t.acceptRinging();
         },
         R"({"type":"call_answer","conversation_id":77,"sdp":SDP,"sdp_type":"answer"})"},
        {"candidate",
         [](CallCoordinatorTest &t) {
             // The connection exists only after the start has finished, so the candidate can't be
             // emitted earlier. It follows the offer and is therefore the last frame.
             t.startCall(77);
             t.webrtc->lastConnection()->emitLocalCandidate(kRelayCandidate,
                                                            QStringLiteral("audio0"), 0);
         },
         R"({"type":"ice_candidate","conversation_id":77,"candidate":")" + kRelayCandidate
             + R"(","sdp_mid":"audio0","sdp_mline_index":0})"},
        {"busy",
         [](CallCoordinatorTest &t) {
             // The first offer rings and the second one is turned away, so the frame carries 78.
             t.offer(77);
             t.offer(78);
         },
         R"({"type":"call_reject","conversation_id":78,"reason":"busy"})"},
        {"hang-up",
         [](CallCoordinatorTest &t) {
             t.startCall(77);
             t.coordinator->endCall();
         },
         R"({"type":"call_end","conversation_id":77})"},
        {"refusal",
         [](CallCoordinatorTest &t) {
             t.offer(77);
             t.coordinator->rejectIncoming();
         },
         R"({"type":"call_reject","conversation_id":77,"reason":"rejected"})"},
    };
    for (const Row &row : rows) {
        fresh();
        row.step(*this);
        ASSERT_FALSE(signaling.sent.isEmpty()) << row.name;
        // A copy, so that replacing the description below leaves the recorded frame untouched.
        Json last = signaling.sent.last();
        if (last.contains("sdp")) {
            // The description's text is not fixed, so it is checked for being there and then
            // replaced by a marker.
            EXPECT_FALSE(last["sdp"].get<std::string>().empty()) << row.name;
            last["sdp"] = "SDP";
        }
        // The dump holds the marker in quotes. Removing them turns "sdp":"SDP" into "sdp":SDP, the
        // form used in the table.
        EXPECT_EQ(QString::fromStdString(last.dump()).replace(QStringLiteral("\"SDP\""), "SDP"),
                  row.frame)
            << row.name;
        const QString type = QString::fromStdString(last["type"].get<std::string>());
        // The engine's own signalling is logged on its way out; the member's refusal goes
        // straight to the socket.
        if (QLatin1String(row.name) != QLatin1String("refusal")) {
            EXPECT_TRUE(logged(QStringLiteral("VoiceCall: Sending signaling message: %1 for "
                                              "conversation %2")
                                   .arg(type)
                                   .arg(last["conversation_id"].get<qint64>())))
                << row.name;
        }
    }
}

// Follow-up frames reach the engine once, and only for the conversation of its call; each is
// reported with its conversation.
TEST_F(CallCoordinatorTest, FollowUpFramesReachTheEngineOnlyForItsCall)
{
    // An idle engine owns no conversation.
    answerFrom(77);
    rejectedFrom(77);
    // The engine's handlers log their name when called, so a missing line shows that the frame was
    // held back before it got there.
    EXPECT_FALSE(logged(QStringLiteral("handleCallAnswer()")));
    EXPECT_FALSE(logged(QStringLiteral("handleCallRejected()")));
    // The frames were still reported as events although the engine did not get them. They are
    // cleared so that the list below starts with the call.
    events.clear();

    startCall(77);
    ASSERT_EQ(engine().callState(), CallState::calling);
    // Conversation 78 is not the engine's call, so its candidate must not be queued and its answer
    // must not become the remote description.
    candidateFrom(78);
    EXPECT_EQ(engine().pendingCandidateCount(), 0);
    answerFrom(78);
    EXPECT_FALSE(engine().remoteDescriptionSet());
    endedFrom(78);
    Q_EMIT chat().callBusyStream(78);
    rejectedFrom(78);
    // An end, a busy sign and a refusal for another conversation leave the call to 77 running.
    EXPECT_EQ(engine().callState(), CallState::calling);

    candidateFrom(77);
    // No answer has arrived yet, so the engine holds the candidate back until there is a remote
    // description.
    EXPECT_EQ(engine().pendingCandidateCount(), 1);
    answerFrom(77);
    EXPECT_TRUE(engine().remoteDescriptionSet());
    // The answer released the queued candidate, which was handed to the connection exactly once.
    ASSERT_EQ(webrtc->lastConnection()->addedCandidates.size(), 1);
    // The frames for 78 appear here although the engine ignored them. Their end reads idle because
    // the engine has no call for that conversation. Candidates produce no event.
    EXPECT_EQ(events, QStringList({"started 77", "answered 78 Eva", "ended 78 CallState.idle",
                                   "busy 78", "rejected 78 rejected", "answered 77 Eva"}));
    endedFrom(77);
    EXPECT_EQ(engine().callState(), CallState::idle);
    // The answer has arrived but the connection has not reported itself connected, so the state
    // before the end is still calling.
    EXPECT_EQ(events.last(), "ended 77 CallState.calling");
    // The other side ended the call, so no end is sent back.
    EXPECT_FALSE(signaling.types().contains(QStringLiteral("call_end")));
}

// A start or an accept cancelled while it sets up is abandoned, never failed; what the other
// side said is reported once.
TEST_F(CallCoordinatorTest, CancelledSetUpsAreAbandonedNotFailed)
{
    struct Row
    {
        const char *name;
        // True accepts a ringing offer, false starts a call. Both then stop at the same point of
        // the set-up.
        bool incoming;
        std::function<void(CallCoordinatorTest &)> cancel;
        QStringList reported; // after the start or the offer
        QStringList sent;
    };
    // A cancelled start ends with "abandoned", after the other side's reason if there was one. A
    // cancelled accept adds no such line. A frame goes out only when the member cancels, since the
    // other side already knows about its own.
    const Row rows[] = {
        {"start: the member cancels",
         false,
         [](CallCoordinatorTest &t) { t.coordinator->endCall(); },
         {"abandoned 77"},
         {"call_end"}},
        {"start: support ends",
         false,
         [](CallCoordinatorTest &t) { t.endedFrom(77); },
         {"ended 77 CallState.calling", "abandoned 77"},
         {}},
        {"start: support is busy",
         false,
         [](CallCoordinatorTest &t) { Q_EMIT t.chat().callBusyStream(77); },
         {"busy 77", "abandoned 77"},
         {}},
        {"start: support refuses",
         false,
         [](CallCoordinatorTest &t) { t.rejectedFrom(77, QStringLiteral("busy")); },
         {"rejected 77 busy", "abandoned 77"},
         {}},
        {"accept: the member refuses",
         true,
         [](CallCoordinatorTest &t) { t.coordinator->rejectIncoming(); },
         {"incoming 77"},
         {"call_reject"}},
        {"accept: the caller hangs up",
         true,
         [](CallCoordinatorTest &t) { t.endedFrom(77); },
         {"incoming 77", "ended 77 CallState.connecting"},
         {}},
    };
    for (const Row &row : rows) {
        fresh();
        // The set-up waits at the peer connection, after the relay credentials.
        webrtc->connectionGate.close();
        if (row.incoming) {
            offer(77);
            coordinator->acceptIncoming();
        } else {
            coordinator->startCall(77, false);
        }
        // Waits until the set-up is really held at the gate. Cancelling earlier would test a start
        // that had not got this far.
        ASSERT_TRUE(waitUntil([&] { return webrtc->connectionGate.waiting() == 1; })) << row.name;
        row.cancel(*this);
        // The held set-up goes on and has to notice by itself that it was cancelled.
        webrtc->connectionGate.open();
        ASSERT_TRUE(waitUntil([&] {
            return !coordinator->isAccepting() && !coordinator->isStarting();
        })) << row.name;
        // Gives a late event or frame the chance to show up before the lists are compared.
        spinFor(20ms);
        EXPECT_EQ(events, row.reported) << row.name;
        EXPECT_EQ(signaling.types(), row.sent) << row.name;
        EXPECT_EQ(engine().callState(), CallState::idle) << row.name;
        // The connection was still being created when the cancel came, so the set-up must close it
        // and release its microphone stream when it resumes.
        EXPECT_EQ(webrtc->openConnections(), 0) << row.name;
        EXPECT_EQ(webrtc->liveStreams(), 0) << row.name;
    }
    // The refusal went out once, with its reason.
    fresh();
    offer(77);
    coordinator->rejectIncoming();
    // The first refusal has already ended the ringing, so the second finds nothing to refuse and
    // sends nothing.
    coordinator->rejectIncoming();
    EXPECT_EQ(signaling.sent.size(), 1);
    EXPECT_EQ(signaling.sent.first().dump(),
              R"({"type":"call_reject","conversation_id":77,"reason":"rejected"})");
}

// Failures the engine found are reported with their kind.
TEST_F(CallCoordinatorTest, FailedSetUpsReportTheirKind)
{
    // Stays set for both attempts, as fresh() is not called in between. The start after the failed
    // accept also shows that the failure leaves the engine free for another call.
    webrtc->audioError = QStringLiteral("NotFoundError: no microphone");
    offer(77);
    acceptRinging();
    startCall(77);
    EXPECT_EQ(events, QStringList({"incoming 77", "failed accept 77 micNotFound",
                                   "failed start 77 micNotFound"}));

    // A relay list left without a relay once its "turns:" addresses are skipped (the engine
    // has no TURN over TLS): no peer connection, no offer.
    const QList<QStringList> relayless = {
        {QStringLiteral("turns:127.0.0.1:5349?transport=tcp")},
        {QStringLiteral("turns:127.0.0.1:5349?transport=tcp"),
         QStringLiteral("stun:127.0.0.1:3478")},
    };
    for (const QStringList &uris : relayless) {
        fresh();
        // Replaces the credentials served by SetUp, and must come before the start that uses them.
        backend.serveTurnCredentials({"relay-secret", uris, 86400});
        startCall(77);
        EXPECT_EQ(events, QStringList{"failed start 77 turnUnavailable"})
            << uris.join(' ').toStdString();
        EXPECT_FALSE(signaling.types().contains(QStringLiteral("call_offer")));
        // The attempt stops before a connection is made, and the check below makes sure no
        // microphone stream stays open.
        EXPECT_EQ(webrtc->connections.size(), 0);
        EXPECT_EQ(webrtc->liveStreams(), 0);
        EXPECT_EQ(engine().callState(), CallState::idle);
    }
    // A "stun:" list alone still builds the connection (it fails later, for want of a relay).
    fresh();
    // The backend still serves the last list from the loop, as fresh() does not touch it.
    backend.serveTurnCredentials({"relay-secret", {QStringLiteral("stun:127.0.0.1:3478")}, 86400});
    startCall(77);
    EXPECT_EQ(events, QStringList{"started 77"});
}

// A video start asks for the camera first; a request that fails ends the attempt quietly.
TEST_F(CallCoordinatorTest, AVideoStartAsksForTheCameraFirst)
{
    startCall(77, true);
    // One request for the whole start, not one more when the video is set up.
    EXPECT_EQ(camera->requests, 1);
    EXPECT_EQ(events, QStringList{"started 77 video"});
    EXPECT_TRUE(engine().isVideoCall());

    fresh();
    // Set on the fake camera, which fresh() leaves alone, so it has to be switched off again for
    // the last part.
    camera->fail = true;
    startCall(77, true);
    EXPECT_EQ(events, QStringList{"abandoned 77"});
    // The start gives up before asking for the microphone or the camera picture.
    EXPECT_TRUE(webrtc->requests.isEmpty());

    // While a start runs, another one is refused and changes nothing.
    fresh();
    camera->fail = false;
    // Holds the first start at the camera request, so that the second one arrives while it is
    // still running.
    camera->gate.close();
    coordinator->startCall(77, true);
    coordinator->startCall(78, false);
    camera->gate.open();
    ASSERT_TRUE(waitUntil([&] { return !coordinator->isStarting(); }));
    // The refused start leaves no trace: no event for 78, and the first one still starts as a
    // video call.
    EXPECT_EQ(events, QStringList{"started 77 video"});
}

// When the session goes, a running call ends (its end still goes out) and the engine's
// signalling is taken away.
TEST_F(CallCoordinatorTest, GoingAwayEndsTheCallAndUnhooksTheEngine)
{
    // Shut down (the session stopped) while the object lives on until it is deleted later.
    startCall(77);
    coordinator->shutDown();
    EXPECT_EQ(engine().callState(), CallState::idle);
    EXPECT_EQ(signaling.types().last(), "call_end");
    // Without this the engine would keep a pointer to an object that is about to be deleted.
    EXPECT_EQ(engine().signaling(), nullptr);
    // After the shutdown an offer must neither ring nor be announced, although the coordinator
    // still exists.
    offer(77);
    EXPECT_EQ(engine().callState(), CallState::idle);
    EXPECT_EQ(events, QStringList{"started 77"});
    coordinator->startCall(77, false);
    // The start is turned down at once, so there is nothing to wait for.
    EXPECT_FALSE(coordinator->isStarting());

    fresh();
    startCall(77);
    // The engine sends through the coordinator, which passes the frames on to the socket's
    // signalling. That is why it has to be unhooked before the coordinator goes.
    EXPECT_EQ(engine().signaling(), coordinator.get());
    // Destroying it without a shutdown must have the same effect: the call ends, its end goes out
    // and the engine lets go of the pointer.
    coordinator.reset();
    EXPECT_EQ(engine().callState(), CallState::idle);
    EXPECT_EQ(signaling.types().last(), "call_end");
    EXPECT_EQ(engine().signaling(), nullptr);
    // Offers reach nobody any more.
    offer(77);
    EXPECT_EQ(engine().callState(), CallState::idle);
}
