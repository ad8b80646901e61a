/*
 * Gives the call tests a signed-in member, a scripted backend and a freshly reset
 * VoiceCallService, plus short steps that drive it. A call goes either through start() and
 * answer() or through ring() and accept(); after that a test emits events on connection(). The
 * steps run their task to its end, so results can be checked on the next line. Messages collect in
 * `sent` and state changes in `states` until a test clears them or calls reset().
 */
#pragma once

// The call engine against fakes of the WebRTC engine and the tones, with the relay credentials
// from the fake backend; the signalling it hands out is collected in `sent`.
#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/calls/relay_servers.h"
#include "services/calls/voice_call_service.h"
#include "services/core/logger_service.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_media_stream.h"
#include "support/fake_peer_connection.h"
#include "support/fake_rtp_sender.h"
#include "support/fake_short_sound_player.h"
#include "support/fake_storage.h"
#include "support/fake_webrtc_engine.h"
#include "support/manual_timers.h"
#include "support/recording_call_signaling.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace voice_call_service_test {

using Json = nlohmann::ordered_json;
// Declared inline, so several test sources can include this header and share one definition.
inline const QString kCredentialsPath = QString::fromLatin1(FakeBackend::turnCredentialsPath);
inline const QByteArray kSecret = "relay-secret";
inline const QString kRelay = QStringLiteral("turn:127.0.0.1:3478?transport=udp");
inline const QString kRelayCandidate =
    QStringLiteral("candidate:1 1 UDP 505414655 127.0.0.1 49229 typ relay raddr 127.0.0.1 rport 5");
inline const QString kHostCandidate =
    QStringLiteral("candidate:2 1 UDP 2015363327 127.0.0.1 40000 typ host");
// The video section is what makes an accepted call a video call, since neither ring() nor accept()
// says so. The mids audio0 and video1 are the ones the candidate tests use.
inline const QString kVideoOffer = QStringLiteral(
    "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n"
    "a=mid:audio0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\na=sendrecv\r\n"
    "a=mid:video1\r\n");
inline const QString kAudioOffer = QStringLiteral(
    "v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 OPUS/48000/2\r\na=sendrecv\r\n"
    "a=mid:audio0\r\n");

// Reads the sound from the Qt resources, for comparison with what a fake player was given. A file
// that cannot be opened gives an empty array.
inline QByteArray soundData(const char *name)
{
    QFile file(QStringLiteral(":/assets/sounds/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace voice_call_service_test

using namespace voice_call_service_test;

// Public: the state table's steps reach into the fixture.
class VoiceCallServiceTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::System);
        // The registry shares these objects with the fixture, so a change made through `engine` is
        // seen by the service.
        PlatformRegistry::instance().set<WebRtcEngine>(engine);
        PlatformRegistry::instance().set<ShortSoundPlayer>(sounds);
        LoggerService::instance().resetForTests();
        ApiService::resetForTests();
        runTask(ApiService::instance().saveTokens(QStringLiteral("access-token"),
                                                  QStringLiteral("refresh-token"),
                                                  QStringLiteral("A12345")));
        backend.serveTurnCredentials({kSecret, {kRelay}, 86400});
        // Must come before setSignaling() and connect(), as both attach to the service in its
        // reset state.
        VoiceCallService::resetForTests();
        service().setSignaling(&signaling);
        connect();
    }
    void TearDown() override
    {
        // Taken off before the service is reset. The lambda holds `this` and has no context
        // object, so the connection would otherwise outlive the fixture.
        QObject::disconnect(stateConnection);
        VoiceCallService::resetForTests();
        PlatformRegistry::instance().remove<WebRtcEngine>();
        PlatformRegistry::instance().remove<ShortSoundPlayer>();
        ApiService::resetForTests();
    }

    // Drops the earlier connection first, so calling it twice does not record each state twice. On
    // the first call the handle is empty and the disconnect does nothing.
    void connect()
    {
        QObject::disconnect(stateConnection);
        stateConnection = QObject::connect(&service(), &VoiceCallService::callStateChanged,
                                           [this](CallState state) { states.append(state); });
    }
    // A fresh engine for the next row of a table.
    void reset()
    {
        // The service lets go of its call before the fakes are replaced. The engine is then
        // assigned in place, as the registry holds the same pointer. The signed-in member and the
        // backend's script stay as they are.
        VoiceCallService::resetForTests();
        service().setSignaling(&signaling);
        sent.clear();
        states.clear();
        *engine = FakeWebRtcEngine();
        sounds->players.clear();
        LoggerService::instance().resetForTests();
    }

    static VoiceCallService &service() { return VoiceCallService::instance(); }
    // The newest connection the engine made. It remains reachable after the call has ended, so
    // tests can check that it was closed.
    std::shared_ptr<FakePeerConnection> connection() const { return engine->lastConnection(); }

    bool start(bool video = false, qint64 conversation = 12)
    {
        return runTask(service().startCall(conversation, video));
    }
    // Only announces the call and leaves it ringing; the peer's offer comes later, with accept().
    void ring(qint64 conversation = 12)
    {
        service().handleIncomingCall(conversation, QStringLiteral("Support"));
    }
    bool accept(const QString &offer = kAudioOffer)
    {
        return runTask(service().acceptCall(offer, QStringLiteral("offer")));
    }
    // The peer's answer to start(). It sets the remote description but does not connect the call.
    void answer()
    {
        runTask(service().handleCallAnswer(QStringLiteral("v=0\r\nm=audio 9 X 111\r\n"),
                                           QStringLiteral("answer")));
    }
    void candidate(const QString &text, const QString &mid = QStringLiteral("audio0"),
                   int index = 0)
    {
        runTask(service().handleIceCandidate(text, mid, index));
    }
    // A message without a type gives an empty string, so positions here match those in `sent`.
    QStringList sentTypes() const
    {
        QStringList types;
        for (const Json &message : sent)
            types << QString::fromStdString(message.value("type", ""));
        return types;
    }
    // The tag must match exactly, the text may stand anywhere in the message. The buffer fills up
    // over a test and is emptied by reset().
    bool logged(const QString &text, const QString &tag = QStringLiteral("CALL")) const
    {
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.tag == tag && entry.message.contains(text))
                return true;
        }
        return false;
    }
    // What holds after every release.
    void expectReleased(const char *context) const
    {
        EXPECT_EQ(service().callState(), CallState::idle) << context;
        EXPECT_FALSE(service().isMuted()) << context;
        EXPECT_FALSE(service().isSpeakerOn()) << context;
        EXPECT_FALSE(service().isVideoCall()) << context;
        EXPECT_FALSE(service().isCameraOff()) << context;
        // A candidate left in the queue would be added to the next call's connection.
        EXPECT_EQ(service().pendingCandidateCount(), 0) << context;
        EXPECT_FALSE(service().conversationId()) << context;
        EXPECT_FALSE(service().hasPeerConnection()) << context;
        EXPECT_FALSE(service().localStream()) << context;
        // Asks the engine too: a service that merely forgot its stream or connection, without
        // releasing it, fails here.
        EXPECT_EQ(engine->liveStreams(), 0) << context;
        EXPECT_EQ(engine->openConnections(), 0) << context;
    }

    FakeStorage storage;
    ManualTimers timers;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeWebRtcEngine> engine = std::make_shared<FakeWebRtcEngine>();
    std::shared_ptr<FakeShortSoundPlayer> sounds = std::make_shared<FakeShortSoundPlayer>();
    RecordingCallSignaling signaling;
    // An alias of the list inside `signaling`, so clearing it clears what the service's messages
    // are collected in.
    QList<Json> &sent = signaling.sent;
    QList<CallState> states;
    QMetaObject::Connection stateConnection;
};
