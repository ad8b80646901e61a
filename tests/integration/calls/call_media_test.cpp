// Calls end to end on loopback: the app's engine (the GStreamer plug-in behind the Linux
// facility) against a bare webrtcbin peer, both relay-only through a real coturn, with the
// relay credentials from the fake backend, sound from a private PulseAudio server. The
// signalling messages go straight between the engine's callback and the peer's JSON lines.
#include "fake_backend.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/linux_webrtc_engine.h"
#include "plugins/webrtc_plugin_loader.h"
#include "services/api/api_service.h"
#include "services/calls/call_sdp.h"
#include "services/calls/relay_servers.h"
#include "services/calls/voice_call_service.h"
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
#include "utils/coro/detach.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>

using namespace std::chrono_literals;

namespace call_media_test {

using Json = nlohmann::ordered_json;
constexpr qint64 kConversation = 12;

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
                                                  QStringLiteral("refresh-token"),
                                                  QStringLiteral("A12345")));
        backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400});
        VoiceCallService::resetForTests();
        service().setOnSignalingMessage([this](const Json &message) { toPeer(message); });
    }

    void TearDown() override
    {
        // What the engine logged tells why a call did not go as expected.
        if (HasFailure()) {
            for (const LogEntry &entry : LoggerService::instance().buffer())
                std::fprintf(stderr, "%s\n", entry.toString().toUtf8().constData());
            std::fprintf(stderr, "coturn:\n%s\n", coturn.log().right(4000).toUtf8().constData());
        }
        VoiceCallService::resetForTests();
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

    bool startPeer(bool offer = false, bool video = false, const QString &policy = "relay")
    {
        TestPeer::Options options;
        options.turnUri = coturn.turnUriFor(QStringLiteral("support"));
        options.offer = offer;
        options.video = video;
        options.policy = policy;
        QObject::connect(&peer, &TestPeer::message, &peer,
                         [this](const QJsonObject &message) { fromPeer(message); });
        return peer.start(options);
    }

    // The engine's signalling, as the peer reads it.
    void toPeer(const Json &message)
    {
        sent.append(message);
        const QString type = text(message["type"]);
        if (type == QLatin1String("call_offer") || type == QLatin1String("call_answer")) {
            peer.send({{"type", type == QLatin1String("call_offer") ? "offer" : "answer"},
                       {"sdp", text(message["sdp"])}});
        } else if (type == QLatin1String("ice_candidate")) {
            peer.send({{"type", "candidate"},
                       {"candidate", text(message["candidate"])},
                       {"sdp_mid", text(message["sdp_mid"])},
                       {"sdp_mline_index", message["sdp_mline_index"].get<int>()}});
        }
    }

    // The peer's signalling, as the dashboard and the live chat hand it to the engine.
    void fromPeer(const QJsonObject &message)
    {
        const QString type = message.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("offer")) {
            incomingOffer = message.value(QStringLiteral("sdp")).toString();
            service().handleIncomingCall(kConversation, QStringLiteral("Support"));
        } else if (type == QLatin1String("answer")) {
            const QString sdp = message.value(QStringLiteral("sdp")).toString();
            if (holdAnswer) {
                heldAnswer = sdp;
                return;
            }
            detach(service().handleCallAnswer(sdp, QStringLiteral("answer")), "CALL");
        } else if (type == QLatin1String("candidate")) {
            ++peerCandidates;
            detach(service().handleIceCandidate(
                       message.value(QStringLiteral("candidate")).toString(),
                       message.value(QStringLiteral("sdp_mid")).toString(),
                       message.value(QStringLiteral("sdp_mline_index")).toInt()),
                   "CALL");
        }
    }

    QStringList sentTypes() const
    {
        QStringList types;
        for (const Json &message : sent)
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
    TestPeer peer{QStringLiteral(KALVORO_WEBRTC_TEST_PEER)};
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
    testing::internal::CaptureStdout();
    ASSERT_TRUE(runTask(service().startCall(kConversation), 20s));
    const QString console = QString::fromStdString(testing::internal::GetCapturedStdout());

    // One credential request with the bearer alone.
    const auto requests = backend.requestsTo(QString::fromLatin1(FakeBackend::turnCredentialsPath));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests.first().header("Authorization"), "Bearer access-token");
    EXPECT_FALSE(requests.first().hasHeader("X-Device-Key"));

    // The offer: whole lines ending in CRLF, the Opus parameters right after the rtpmap.
    ASSERT_FALSE(sent.isEmpty());
    ASSERT_EQ(text(sent.first()["type"]), "call_offer");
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
    for (const Json &message : sent) {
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

    // The relay password went nowhere.
    const QString user = [&] {
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("username=<(\\d+:A12345)>")).match(coturn.log());
        return match.captured(1);
    }();
    ASSERT_FALSE(user.isEmpty());
    const QString secret =
        QString::fromLatin1(FakeBackend::turnPassword(coturn.secret(), user.toUtf8()));
    for (const QString &escaped : {secret, QString::fromLatin1(QUrl::toPercentEncoding(secret))}) {
        EXPECT_FALSE(console.contains(escaped));
        for (const LogEntry &entry : LoggerService::instance().buffer())
            EXPECT_FALSE(entry.message.contains(escaped)) << entry.message.toStdString();
        for (const LogEntry &entry : LoggerService::instance().pendingUploads())
            EXPECT_FALSE(entry.message.contains(escaped));
    }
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
    detach(service().handleCallAnswer(heldAnswer, QStringLiteral("answer")), "CALL");
    ASSERT_TRUE(inCall());
    EXPECT_TRUE(logged(QStringLiteral("queued ICE candidates")));
    service().endCall();
    peer.stop();
    ASSERT_TRUE(waitUntil([&] { return appRecordings().isEmpty(); }, 10s));

    // Incoming: the peer offers and sends candidates while the engine rings.
    sent.clear();
    peerCandidates = 0;
    TestPeer caller(QStringLiteral(KALVORO_WEBRTC_TEST_PEER));
    TestPeer::Options options;
    options.turnUri = coturn.turnUriFor(QStringLiteral("support"));
    options.offer = true;
    QObject::connect(&caller, &TestPeer::message, &caller,
                     [this](const QJsonObject &message) { fromPeer(message); });
    service().setOnSignalingMessage([&](const Json &message) {
        sent.append(message);
        if (text(message["type"]) == QLatin1String("call_answer"))
            caller.send({{"type", "answer"}, {"sdp", text(message["sdp"])}});
        else if (text(message["type"]) == QLatin1String("ice_candidate"))
            caller.send({{"type", "candidate"},
                         {"candidate", text(message["candidate"])},
                         {"sdp_mid", text(message["sdp_mid"])},
                         {"sdp_mline_index", message["sdp_mline_index"].get<int>()}});
    });
    ASSERT_TRUE(caller.start(options));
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
    coturn.kill();
    EXPECT_TRUE(waitUntil([] { return service().callState() == CallState::idle; }, 15s));
    EXPECT_EQ(sentTypes().count(QStringLiteral("call_end")), 1);
}
