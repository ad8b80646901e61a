// Calls end to end on loopback: the app's engine (the GStreamer plug-in behind the Linux
// facility) against a bare webrtcbin peer, both relay-only through a real coturn, with the
// relay credentials from the fake backend, sound from a private PulseAudio server. The
// signalling goes the way it goes in the app: the engine's messages through the forwarder and
// ChatService to the fake backend's chat socket, the socket's call events through ChatService
// and the call event router back to the engine; the test only carries the peer's JSON lines to
// and from that socket.
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/linux_webrtc_engine.h"
#include "plugins/webrtc_plugin_loader.h"
#include "services/api/api_service.h"
#include "services/calls/call_coordinator.h"
#include "services/calls/call_sdp.h"
#include "services/calls/relay_servers.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/chat_service.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/coturn_server.h"
#include "support/fake_storage.h"
#include "support/pulse_audio_server.h"
#include "support/run_task.h"
#include "support/test_peer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace std::chrono_literals;

namespace call_media_test {

using Json = nlohmann::ordered_json;
constexpr qint64 kConversation = 12;
const QString kMember = QStringLiteral("A12345");
const QStringList kCallFrames = {"call_offer", "call_answer", "call_reject", "call_end",
                                 "ice_candidate"};

QString text(const Json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

} // namespace call_media_test

using namespace call_media_test;

class CallMediaTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // Everything this process prints is checked for the relay password at the end.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
        ASSERT_TRUE(coturn.start()) << coturn.log().toStdString();
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::System);
        qputenv("KALVORO_ICE_LOCAL_ADDRESS", "127.0.0.1");
        AppSettings::reload();
        const auto loader = std::make_shared<WebRtcPluginLoader>();
        PlatformRegistry::instance().set<WebRtcEngine>(std::make_shared<LinuxWebRtcEngine>(loader));
        PlatformRegistry::instance().set<ShortSoundPlayer>(
            std::make_shared<LinuxShortSoundPlayer>(loader));
        LoggerService::instance().resetForTests();
        ApiService::resetForTests();
        runTask(ApiService::instance().saveTokens(QStringLiteral("access-token"),
                                                  QStringLiteral("refresh-token"), kMember));
        backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400});
        VoiceCallService::resetForTests();
        ChatService::resetForTests();

        // As the member's session wires it: the coordinator takes the call frames and drives
        // the engine, whose messages go out through the chat socket.
        ChatService &socket = ChatService::instance();
        coordinator = std::make_unique<CallCoordinator>(socket, service(), socket);
        QObject::connect(&socket, &ChatService::callOfferStream, &context,
                         [this](const CallOfferEvent &offer) { incomingOffer = offer.sdp; });
        QObject::connect(&backend.chat(), &FakeChatServer::frameReceived, &context,
                         [this](int, const QString &frame) { toPeer(frame); });
        ASSERT_TRUE(runTask(ChatService::instance().connect(kMember), 15s));
        ChatService::instance().joinConversation(kConversation);
        ASSERT_TRUE(waitUntil([&] {
            return backend.chat().allFrames().contains(
                QStringLiteral(R"({"type":"join","conversation_id":12})"));
        }));
        connection = backend.chat().openConnections().value(0);
    }

    void TearDown() override
    {
        // The relay passwords the backend handed out went to no console, log line or upload.
        const QString console = QString::fromStdString(testing::internal::GetCapturedStdout())
                                + QString::fromStdString(testing::internal::GetCapturedStderr());
        std::fputs(console.toUtf8().constData(), stdout);
        for (const QByteArray &issued : backend.issuedTurnPasswords()) {
            for (const QString &password :
                 {QString::fromLatin1(issued),
                  QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(issued)))}) {
                EXPECT_FALSE(console.contains(password)) << "console";
                for (const LogEntry &entry : LoggerService::instance().buffer())
                    EXPECT_FALSE(entry.message.contains(password)) << entry.message.toStdString();
                for (const LogEntry &entry : LoggerService::instance().pendingUploads())
                    EXPECT_FALSE(entry.message.contains(password)) << entry.message.toStdString();
            }
        }
        // What the engine logged tells why a call did not go as expected.
        if (HasFailure()) {
            for (const LogEntry &entry : LoggerService::instance().buffer())
                std::fprintf(stderr, "%s\n", entry.toString().toUtf8().constData());
            std::fprintf(stderr, "coturn:\n%s\n", coturn.log().right(4000).toUtf8().constData());
        }
        coordinator.reset();
        VoiceCallService::resetForTests();
        ChatService::resetForTests();
        peer.stop();
        // The released devices are gone from the sound server once the worker has stopped the
        // pipeline.
        if (pulse) {
            EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s))
                << appRecordings().join(QStringLiteral("\n")).toStdString();
        }
        PlatformRegistry::instance().remove<WebRtcEngine>();
        PlatformRegistry::instance().remove<ShortSoundPlayer>();
        ApiService::resetForTests();
        qunsetenv("KALVORO_ICE_LOCAL_ADDRESS");
        qunsetenv("KALVORO_TEST_CAMERA");
        AppSettings::reload();
    }

    static VoiceCallService &service() { return VoiceCallService::instance(); }

    bool startPulse(PulseAudioServer::Source source = PulseAudioServer::Source::sine440)
    {
        pulse.emplace(source);
        return pulse->start();
    }
    QStringList appRecordings() const
    {
        return pulse->sourceOutputsOf(QCoreApplication::applicationPid());
    }

    // Starts a peer whose signalling travels over the chat socket.
    bool startPeer(TestPeer &which, bool offer = false, bool video = false,
                   const QString &policy = "relay")
    {
        TestPeer::Options options;
        options.turnUri = coturn.turnUriFor(QStringLiteral("support"));
        options.offer = offer;
        options.video = video;
        options.policy = policy;
        bridged = &which;
        QObject::connect(&which, &TestPeer::message, &which,
                         [this](const QJsonObject &message) { fromPeer(message); });
        return which.start(options);
    }
    bool startPeer(bool offer = false, bool video = false, const QString &policy = "relay")
    {
        return startPeer(peer, offer, video, policy);
    }

    // A frame the app sent on the chat socket, as support's side reads it.
    void toPeer(const QString &frameText)
    {
        const Json frame = Json::parse(frameText.toStdString(), nullptr, false);
        if (!frame.is_object() || !kCallFrames.contains(FakeChatServer::typeOf(frameText)))
            return;
        sent.append(frame);
        if (!bridged)
            return;
        const std::string type = frame.value("type", "");
        if (type == "call_offer" || type == "call_answer") {
            bridged->send({{"type", type == "call_offer" ? "offer" : "answer"},
                           {"sdp", QString::fromStdString(frame.value("sdp", ""))}});
        } else if (type == "ice_candidate") {
            bridged->send({{"type", "candidate"},
                           {"candidate", QString::fromStdString(frame.value("candidate", ""))},
                           {"sdp_mid", QString::fromStdString(frame.value("sdp_mid", ""))},
                           {"sdp_mline_index", frame.value("sdp_mline_index", 0)}});
        }
    }

    // The peer's signalling, as the server relays support's frames to the member's socket.
    void fromPeer(const QJsonObject &message)
    {
        const QString type = message.value(QStringLiteral("type")).toString();
        const std::string sdp = message.value(QStringLiteral("sdp")).toString().toStdString();
        if (type == QLatin1String("offer")) {
            toApp({{"type", "call_offer"},
                   {"conversation_id", kConversation},
                   {"caller_id", 5},
                   {"caller_name", "Support"},
                   {"sdp", sdp},
                   {"sdp_type", "offer"}});
        } else if (type == QLatin1String("answer")) {
            if (holdAnswer) {
                heldAnswer = QString::fromStdString(sdp);
                return;
            }
            sendAnswer(QString::fromStdString(sdp));
        } else if (type == QLatin1String("candidate")) {
            ++peerCandidates;
            toApp(
                {{"type", "ice_candidate"},
                 {"conversation_id", kConversation},
                 {"candidate", message.value(QStringLiteral("candidate")).toString().toStdString()},
                 {"sdp_mid", message.value(QStringLiteral("sdp_mid")).toString().toStdString()},
                 {"sdp_mline_index", message.value(QStringLiteral("sdp_mline_index")).toInt()}});
        }
    }
    void sendAnswer(const QString &sdp)
    {
        toApp({{"type", "call_answer"},
               {"conversation_id", kConversation},
               {"sdp", sdp.toStdString()},
               {"sdp_type", "answer"}});
    }
    void toApp(const Json &frame)
    {
        backend.chat().send(connection, QString::fromStdString(frame.dump()));
    }

    // Every call frame the app has sent so far: a typing frame sent behind them on the same
    // socket has arrived, so they have too.
    QList<Json> sentSoFar()
    {
        const auto typing = [&] {
            return backend.chat().frameTypes(connection).count(QStringLiteral("typing"));
        };
        const qsizetype before = typing();
        ChatService::instance().sendTyping(kConversation);
        EXPECT_TRUE(waitUntil([&] { return typing() > before; }, 5s)) << "the socket is gone";
        return sent;
    }
    QStringList sentTypes()
    {
        QStringList types;
        for (const Json &message : sentSoFar())
            types << text(message["type"]);
        return types;
    }
    bool inCall(std::chrono::milliseconds limit = 20s)
    {
        return waitUntil([] { return service().callState() == CallState::inCall; }, limit);
    }
    bool logged(const QString &part, const QString &tag = QStringLiteral("CALL")) const
    {
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.tag == tag && entry.message.contains(part))
                return true;
        }
        return false;
    }
    // The peer's newest dominant frequency, once it decoded sound.
    double peerFrequency() const
    {
        const auto audio = peer.last(QStringLiteral("audio"));
        return audio ? audio->value(QStringLiteral("frequency")).toDouble() : 0;
    }
    bool peerHears(double frequency)
    {
        return waitUntil([&] { return std::abs(peerFrequency() - frequency) < 25; }, 15s);
    }
    // Whether the sound server's output plays the frequency (a few tries: playback starts a
    // moment after the connection).
    bool outputCarries(double frequency)
    {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const QByteArray played =
                pulse->record(QString::fromLatin1(PulseAudioServer::outputMonitor), 1000);
            const double found = PulseAudioServer::dominantFrequency(played, 8000);
            const double loudness = PulseAudioServer::rms(played);
            if (std::abs(found - frequency) < 15 && loudness > 200)
                return true;
            std::fprintf(stderr, "output: %.0f Hz at %.0f\n", found, loudness);
        }
        return false;
    }
    std::optional<QJsonObject> peerStats()
    {
        const int before = peer.count(QStringLiteral("stats"));
        peer.send({{"type", "stats"}});
        if (!waitUntil([&] { return peer.count(QStringLiteral("stats")) > before; }, 5s))
            return std::nullopt;
        return peer.last(QStringLiteral("stats"));
    }

    FakeStorage storage;
    CoturnServer coturn;
    std::optional<PulseAudioServer> pulse;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    QObject context;
    std::unique_ptr<CallCoordinator> coordinator;
    int connection = 0;
    TestPeer peer{QStringLiteral(KALVORO_WEBRTC_TEST_PEER)};
    // The peer the app's frames go to (gone with the peer).
    QPointer<TestPeer> bridged = &peer;
    QList<Json> sent;
    QString incomingOffer;
    bool holdAnswer = false;
    QString heldAnswer;
    int peerCandidates = 0;
};

TEST_F(CallMediaTest, OutgoingCallFlowsBothWaysThroughTheRelay)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer());
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));

    // One credential request with the bearer alone.
    const auto requests = backend.requestsTo(QString::fromLatin1(FakeBackend::turnCredentialsPath));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().header("Authorization"), "Bearer access-token");
    EXPECT_FALSE(requests.first().hasHeader("X-Device-Key"));
    EXPECT_FALSE(requests.first().header("User-Agent").startsWith("KALVORO"));

    // The offer frame, without the engine's "target_user_id": whole lines ending in CRLF, the
    // Opus parameters right after the rtpmap.
    ASSERT_FALSE(sentSoFar().isEmpty());
    ASSERT_EQ(text(sent.first()["type"]), "call_offer");
    QStringList keys;
    for (const auto &[key, value] : sent.first().items())
        keys << QString::fromStdString(key);
    EXPECT_EQ(keys, QStringList({"type", "conversation_id", "sdp", "sdp_type"}));
    EXPECT_EQ(sent.first()["conversation_id"], kConversation);
    const QString offer = text(sent.first()["sdp"]);
    EXPECT_TRUE(offer.startsWith(QLatin1String("v=0\r\n")));
    EXPECT_TRUE(offer.endsWith(QLatin1String("\r\n")));
    EXPECT_FALSE(offer.contains(QRegularExpression(QStringLiteral("[^\\r]\\n"))));
    EXPECT_TRUE(offer.contains(QRegularExpression(QStringLiteral(
        "a=rtpmap:111 OPUS/48000/2\\r\\na=fmtp:111 [^\\r]*maxaveragebitrate=64000;stereo=0;"
        "useinbandfec=1;usedtx=1\\r\\n"))))
        << offer.toStdString();
    QStringList mids;
    for (const QString &line : offer.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(QLatin1String("a=mid:")))
            mids << line.mid(6);
    }

    ASSERT_TRUE(inCall()) << callStateName(service().callState()).toStdString();
    EXPECT_TRUE(logged(QStringLiteral("CallState.calling → CallState.inCall")));
    int candidates = 0;
    for (const Json &message : sentSoFar()) {
        if (text(message["type"]) != QLatin1String("ice_candidate"))
            continue;
        ++candidates;
        EXPECT_TRUE(text(message["candidate"]).contains(QLatin1String(" typ relay ")));
        EXPECT_TRUE(mids.contains(text(message["sdp_mid"]))) << message.dump();
        EXPECT_TRUE(message["sdp_mline_index"].is_number_integer());
    }
    EXPECT_GT(candidates, 0);

    // Sound both ways: the peer decodes the microphone's 440 Hz (through the voice filters),
    // the output's monitor carries the peer's 880 Hz.
    EXPECT_TRUE(peerHears(440)) << peerFrequency();
    EXPECT_TRUE(outputCarries(880));

    // Relay at both ends, seen from both sides.
    const auto stats = peerStats();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->value("local").toString(), "relay");
    EXPECT_EQ(stats->value("remote").toString(), "relay");
    EXPECT_TRUE(waitUntil(
        [&] {
            return logged(QStringLiteral("[CAND] local-candidate relay"),
                          QStringLiteral("ICESTAT"));
        },
        8s));

    service().endCall();
    EXPECT_EQ(sentTypes().count(QStringLiteral("call_end")), 1);
    EXPECT_EQ(sent.last().dump(), R"({"type":"call_end","conversation_id":12})");
    // coturn saw the app's allocation and relayed its media.
    EXPECT_TRUE(coturn.log().contains(QRegularExpression(
        QStringLiteral("user <\\d+:A12345>: incoming packet ALLOCATE processed, success"))));
    EXPECT_TRUE(waitUntil(
        [&] {
            return coturn.log().contains(QRegularExpression(
                QStringLiteral("usage: realm=<test>, username=<\\d+:A12345>, rp=[1-9]\\d*, "
                               "rb=[1-9]\\d*, sp=[1-9]\\d*, sb=[1-9]\\d*")));
        },
        15s))
        << coturn.log().right(3000).toStdString();

    // The fixture checks that its password reached no console, log line or upload.
    EXPECT_EQ(backend.issuedTurnPasswords().size(), 1);
}

TEST_F(CallMediaTest, PolicyAllPairsTheHostCandidates)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer(false, false, QStringLiteral("all")));
    service().setIceTransportPolicyForTests(QStringLiteral("all"));
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(inCall());
    ASSERT_TRUE(peerHears(440));
    const auto stats = peerStats();
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->value("local").toString(), "host");
    EXPECT_EQ(stats->value("remote").toString(), "host");
    service().endCall();
}

TEST_F(CallMediaTest, CandidatesBeforeTheAnswerOrWhileRingingAreApplied)
{
    ASSERT_TRUE(startPulse());
    // Outgoing: the peer's candidates come before its answer.
    ASSERT_TRUE(startPeer());
    holdAnswer = true;
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(waitUntil([&] { return !heldAnswer.isEmpty() && peerCandidates > 0; }, 15s));
    spinFor(300ms);
    EXPECT_GT(service().pendingCandidateCount(), 0);
    sendAnswer(heldAnswer);
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(logged(QStringLiteral("queued ICE candidates")));
    service().endCall();
    peer.stop();
    ASSERT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));

    // Incoming: the peer offers and sends candidates while the engine rings.
    sent.clear();
    peerCandidates = 0;
    TestPeer caller(QStringLiteral(KALVORO_WEBRTC_TEST_PEER));
    ASSERT_TRUE(startPeer(caller, true));
    ASSERT_TRUE(waitUntil([&] { return service().callState() == CallState::ringing; }, 10s));
    ASSERT_TRUE(waitUntil([&] { return peerCandidates > 0; }, 10s));
    spinFor(300ms);
    EXPECT_GT(service().pendingCandidateCount(), 0);
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto audio = caller.last(QStringLiteral("audio"));
            return audio && std::abs(audio->value("frequency").toDouble() - 440) < 25;
        },
        15s));
    service().endCall();
    caller.stop();
}

TEST_F(CallMediaTest, VideoOfferAcceptedWithTheTestCamera)
{
    qputenv("KALVORO_TEST_CAMERA", "pattern");
    AppSettings::reload();
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer(true, true));
    ASSERT_TRUE(waitUntil([&] { return service().callState() == CallState::ringing; }, 10s));
    EXPECT_TRUE(VoiceCallService::offerSendsVideo(incomingOffer)) << incomingOffer.toStdString();
    int remoteFrames = 0;
    QSize remoteSize;
    QList<MediaStreamTrack *> watched;
    QObject::connect(&service(), &VoiceCallService::remoteStreamChanged, &peer,
                     [&](std::shared_ptr<MediaStream> stream) {
                         if (!stream)
                             return;
                         for (const auto &track : stream->videoTracks()) {
                             if (watched.contains(track.get()))
                                 continue;
                             watched << track.get();
                             QObject::connect(track.get(), &MediaStreamTrack::frameArrived, &peer,
                                              [&](const QImage &frame) {
                                                  ++remoteFrames;
                                                  remoteSize = frame.size();
                                              });
                         }
                     });
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    ASSERT_FALSE(sentSoFar().isEmpty());
    ASSERT_EQ(text(sent.first()["type"]), "call_answer");
    const auto sections = CallSdp::summaryLines(QStringLiteral("a"), text(sent.first()["sdp"]));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_TRUE(sections.at(1).contains(QLatin1String("dir=sendrecv codecs=[VP8/90000]")))
        << sections.at(1).toStdString();
    EXPECT_TRUE(service().isVideoCall());
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto video = peer.last(QStringLiteral("video"));
            return video && video->value("frames").toInt() > 10
                   && video->value("width").toInt() == 640;
        },
        15s));
    EXPECT_TRUE(peerHears(440));
    EXPECT_TRUE(waitUntil([&] { return remoteFrames > 5; }, 10s)) << remoteFrames;
    EXPECT_EQ(remoteSize, QSize(320, 240));
    // The local camera's preview comes as pictures too.
    int previews = 0;
    QObject preview;
    QObject::connect(service().localStream()->videoTracks().first().get(),
                     &MediaStreamTrack::frameArrived, &preview, [&] { ++previews; });
    EXPECT_TRUE(waitUntil([&] { return previews > 3; }, 5s));
    // Statistics report the inbound streams. Their kind is not checked: under bundling webrtcbin
    // sometimes labels the video stream "audio", depending on which stream's packets came first.
    EXPECT_TRUE(waitUntil(
        [&] { return logged(QStringLiteral("[IN-RTP] kind="), QStringLiteral("ICESTAT")); }, 8s));
    service().endCall();
}

TEST_F(CallMediaTest, VideoOfferWithAFailingCameraIsAnsweredWithAudio)
{
    // No camera on this machine and no test pattern: the camera request fails.
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer(true, true));
    ASSERT_TRUE(waitUntil([&] { return service().callState() == CallState::ringing; }, 10s));
    ASSERT_TRUE(runTask(service().acceptCall(incomingOffer, QStringLiteral("offer")), 20s));
    EXPECT_FALSE(service().lastStartFailure());
    EXPECT_TRUE(logged(QStringLiteral("falling back to audio-only")));
    ASSERT_FALSE(sentSoFar().isEmpty());
    ASSERT_EQ(text(sent.first()["type"]), "call_answer");
    const auto sections = CallSdp::summaryLines(QStringLiteral("a"), text(sent.first()["sdp"]));
    ASSERT_EQ(sections.size(), 2);
    EXPECT_TRUE(sections.at(1).contains(QLatin1String("dir=recvonly"))
                || sections.at(1).contains(QLatin1String("dir=inactive")))
        << sections.at(1).toStdString();
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(peerHears(440));
    service().endCall();
}

TEST_F(CallMediaTest, RelayRefusalsEndTheCall)
{
    ASSERT_TRUE(startPulse());
    for (int status : {401, 500}) {
        sent.clear();
        backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400, status});
        EXPECT_FALSE(runTask(service().startCall(kConversation), 20s)) << status;
        EXPECT_EQ(sentTypes(), QStringList{"call_end"}) << status;
        EXPECT_EQ(service().lastStartFailure(), CallStartFailure::turnUnavailable) << status;
        EXPECT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s)) << status;
    }
    // STUN only: an offer goes, no candidate, then one call_end.
    sent.clear();
    backend.serveTurnCredentials({coturn.secret(), {coturn.stunUrl()}, 86400});
    EXPECT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }, 15s));
    EXPECT_EQ(sentTypes(), QStringList({"call_offer", "call_end"}));
}

TEST_F(CallMediaTest, NoMicrophoneMeansMicNotFound)
{
    ASSERT_TRUE(startPulse(PulseAudioServer::Source::none));
    EXPECT_FALSE(runTask(service().startCall(kConversation), 20s));
    EXPECT_EQ(service().lastStartFailure(), CallStartFailure::micNotFound);
    EXPECT_EQ(sentTypes(), QStringList{"call_end"});
    EXPECT_TRUE(logged(QStringLiteral("getUserMedia(audio) failed [micNotFound]: NotFoundError")));
}

TEST_F(CallMediaTest, AHangUpDuringASlowCredentialFetchSendsNoOffer)
{
    ASSERT_TRUE(startPulse());
    backend.clearRoutes();
    FakeResponse slow = FakeResponse::json(
        R"({"uris":["turn:127.0.0.1:9?transport=udp"],"username":"1:A1","password":"p"})");
    slow.delayMs = 1500;
    backend.setRoute("GET", QString::fromLatin1(FakeBackend::turnCredentialsPath), slow);
    auto start = service().startCall(kConversation);
    ASSERT_TRUE(waitUntil(
        [&] {
            return !backend.requestsTo(QString::fromLatin1(FakeBackend::turnCredentialsPath))
                        .isEmpty();
        },
        15s));
    service().endCall();
    EXPECT_FALSE(runTask(std::move(start), 20s));
    EXPECT_EQ(sentTypes(), QStringList{"call_end"});
    EXPECT_EQ(service().callState(), CallState::idle);
}

TEST_F(CallMediaTest, ARelayThatDiesMidCallEndsTheCall)
{
    ASSERT_TRUE(startPulse());
    ASSERT_TRUE(startPeer());
    service().setLimitsForTests(1s, 30s, 5s);
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    ASSERT_TRUE(inCall());
    ASSERT_TRUE(peerHears(440));
    QElapsedTimer sinceKill;
    coturn.kill();
    sinceKill.start();
    const auto ended = [&] {
        return std::any_of(sent.cbegin(), sent.cend(),
                           [](const Json &frame) { return frame["type"] == "call_end"; });
    };
    ASSERT_TRUE(waitUntil(ended, 20s));
    // Five silent seconds, counted on the one-second statistics ticks; a second more for a
    // loaded machine.
    EXPECT_LT(sinceKill.elapsed(), 5000 + 2 * 1000 + 1000);
    EXPECT_EQ(service().callState(), CallState::idle);
    EXPECT_EQ(sentTypes().count(QStringLiteral("call_end")), 1);
}
