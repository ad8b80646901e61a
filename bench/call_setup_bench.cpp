// Call set-up: from accepting an incoming call to the first sound the app decodes, through a
// loopback coturn, relay only, against a bare webrtcbin peer. The baseline is two bare webrtcbin
// peers through the same coturn: from the offer reaching the answering peer to the first sound
// it decodes. The benchmark starts its own coturn, PulseAudio server (a 440 Hz microphone) and
// fake backend (the relay credentials). Calls of the app and of the bare pair take turns; the
// first of each is a warm-up, the median of the next five is the figure.
// Usage: call_setup_bench [CALLS]   (measured calls per side, defaults to 5)
// Prints "call_setup_ms"; exits 1 over the budget of 2x.
#include "backend_thread.h"
#include "bench_figure.h"
#include "fake_backend.h"
#include "plugins/linux_short_sound_player.h"
#include "plugins/linux_webrtc_engine.h"
#include "plugins/webrtc_plugin_loader.h"
#include "services/api/api_service.h"
#include "services/calls/voice_call_service.h"
#include "services/core/app_settings.h"
#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"
#include "services/platform/platform_registry.h"
#include "support/coturn_server.h"
#include "support/fake_storage.h"
#include "support/pulse_audio_server.h"
#include "support/test_peer.h"
#include "utils/coro/detach.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr double kBudget = 2.0;
constexpr qint64 kConversation = 12;
constexpr int kCallLimitMs = 30'000;

bool waitFor(const std::function<bool()> &done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The app's answer and candidates go straight to the bare peer.
class PeerSignaling : public CallSignaling
{
public:
    explicit PeerSignaling(TestPeer &peer)
        : m_peer(peer)
    {}
    void sendCallOffer(qint64, const QString &, const QString &) override {}
    void sendCallAnswer(qint64, const QString &sdp, const QString &) override
    {
        m_peer.send({{"type", "answer"}, {"sdp", sdp}});
    }
    void sendIceCandidate(qint64, const QString &candidate, const QString &sdpMid,
                          int sdpMLineIndex) override
    {
        m_peer.send({{"type", "candidate"},
                     {"candidate", candidate},
                     {"sdp_mid", sdpMid},
                     {"sdp_mline_index", sdpMLineIndex}});
    }
    void sendCallReject(qint64, const QString &) override {}
    void sendCallEnd(qint64) override {}

private:
    TestPeer &m_peer;
};

// One incoming call answered by the app: milliseconds from acceptCall to the first decoded
// sound of the peer, or nothing when the call did not get that far.
std::optional<double> appCall(const CoturnServer &coturn, const PulseAudioServer &pulse)
{
    VoiceCallService &engine = VoiceCallService::instance();
    TestPeer peer{QStringLiteral(KALVORO_WEBRTC_TEST_PEER)};
    PeerSignaling signaling(peer);
    engine.setSignaling(&signaling);
    QString offer;
    QObject::connect(&peer, &TestPeer::message, &peer, [&](const QJsonObject &message) {
        const QString type = message.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("offer")) {
            offer = message.value(QStringLiteral("sdp")).toString();
            engine.handleIncomingCall(kConversation, QStringLiteral("Support"));
        } else if (type == QLatin1String("candidate")) {
            detach(
                engine.handleIceCandidate(message.value(QStringLiteral("candidate")).toString(),
                                          message.value(QStringLiteral("sdp_mid")).toString(),
                                          message.value(QStringLiteral("sdp_mline_index")).toInt()),
                "call_setup_bench candidate");
        }
    });

    QElapsedTimer sinceAccept;
    std::optional<double> firstSound;
    const auto heard = [&] {
        if (!firstSound)
            firstSound = double(sinceAccept.nsecsElapsed()) / 1e6;
    };
    // A received track is muted until its first buffer is decoded.
    QObject::connect(&engine, &VoiceCallService::remoteStreamChanged, &peer,
                     [&](std::shared_ptr<MediaStream> stream) {
                         if (!stream)
                             return;
                         for (const auto &track : stream->audioTracks()) {
                             if (!track->muted())
                                 heard();
                             QObject::connect(track.get(), &MediaStreamTrack::mutedChanged, &peer,
                                              [&](bool muted) {
                                                  if (!muted)
                                                      heard();
                                              });
                         }
                     });

    TestPeer::Options options;
    options.turnUri = coturn.turnUriFor(QStringLiteral("support"));
    options.offer = true;
    bool ok = peer.start(options)
              && waitFor([&] { return engine.callState() == CallState::ringing; }, kCallLimitMs);
    if (ok) {
        sinceAccept.start();
        ok = QCoro::waitFor(engine.acceptCall(offer, QStringLiteral("offer")))
             && waitFor([&] { return firstSound.has_value(); }, kCallLimitMs);
    }
    engine.endCall();
    peer.stop();
    engine.setSignaling(nullptr);
    // The next call starts once this one's capture is gone from the sound server.
    waitFor([&] { return pulse.sourceOutputsOf(QCoreApplication::applicationPid()).isEmpty(); },
            10'000);
    if (!ok)
        return std::nullopt;
    return firstSound;
}

// Two bare peers: milliseconds from the offer reaching the answering peer to the first sound
// it decodes (the peer's own measure).
std::optional<double> barePair(const CoturnServer &coturn)
{
    TestPeer caller{QStringLiteral(KALVORO_WEBRTC_TEST_PEER)};
    TestPeer callee{QStringLiteral(KALVORO_WEBRTC_TEST_PEER)};
    const auto relay = [](TestPeer &to, const QJsonObject &message) {
        const QString type = message.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("offer") || type == QLatin1String("answer")
            || type == QLatin1String("candidate")) {
            to.send(message);
        }
    };
    QObject::connect(&caller, &TestPeer::message, &caller,
                     [&](const QJsonObject &message) { relay(callee, message); });
    QObject::connect(&callee, &TestPeer::message, &callee,
                     [&](const QJsonObject &message) { relay(caller, message); });
    TestPeer::Options answering;
    answering.turnUri = coturn.turnUriFor(QStringLiteral("A12345"));
    answering.tone = 440;
    TestPeer::Options offering;
    offering.turnUri = coturn.turnUriFor(QStringLiteral("support"));
    offering.offer = true;
    const bool ok =
        callee.start(answering) && caller.start(offering)
        && waitFor([&] { return callee.count(QStringLiteral("first-audio")) > 0; }, kCallLimitMs);
    std::optional<double> value;
    if (ok)
        value = callee.last(QStringLiteral("first-audio"))->value(QStringLiteral("ms")).toDouble();
    caller.stop();
    callee.stop();
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The peers share one GStreamer registry instead of scanning the plug-ins each.
    qputenv("GST_REGISTRY", KALVORO_GST_REGISTRY);
    qputenv("KALVORO_ICE_LOCAL_ADDRESS", "127.0.0.1");
    QGuiApplication app(argc, argv);
    const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    CoturnServer coturn;
    PulseAudioServer pulse;
    BackendThread server;
    if (!coturn.start() || !pulse.start() || !server.start()) {
        std::fprintf(stderr, "call_setup_bench: coturn, PulseAudio or the fake backend did not "
                             "start\n");
        return 2;
    }
    server.pointAppAtIt();
    server.onServer([&](FakeBackend &backend) {
        backend.serveTurnCredentials({coturn.secret(), {coturn.turnUrl()}, 86400});
    });
    AppSettings::reload();

    FakeStorage storage;
    const auto loader = std::make_shared<WebRtcPluginLoader>();
    PlatformRegistry::instance().set<WebRtcEngine>(std::make_shared<LinuxWebRtcEngine>(loader));
    PlatformRegistry::instance().set<ShortSoundPlayer>(
        std::make_shared<LinuxShortSoundPlayer>(loader));
    QCoro::waitFor(ApiService::instance().saveTokens(
        QStringLiteral("access-token"), QStringLiteral("refresh-token"), QStringLiteral("A12345")));

    std::vector<double> appTimes;
    std::vector<double> bareTimes;
    for (int round = 0; round <= calls; ++round) {
        const std::optional<double> appMs = appCall(coturn, pulse);
        const std::optional<double> bareMs = barePair(coturn);
        if (!appMs || !bareMs) {
            std::fprintf(stderr, "call_setup_bench: call %d did not reach its first sound (%s)\n",
                         round, appMs ? "bare peers" : "app");
            return 1;
        }
        std::fprintf(stderr, "call %d: app %.0f ms, bare peers %.0f ms\n", round, *appMs, *bareMs);
        // The first call of each side loads and warms up what the others reuse.
        if (round > 0) {
            appTimes.push_back(*appMs);
            bareTimes.push_back(*bareMs);
        }
    }
    PlatformRegistry::instance().remove<WebRtcEngine>();
    PlatformRegistry::instance().remove<ShortSoundPlayer>();
    server.stop();
    return BenchFigure::report("call_setup_ms", BenchFigure::median(appTimes),
                               BenchFigure::median(bareTimes), kBudget)
               ? 0
               : 1;
}
