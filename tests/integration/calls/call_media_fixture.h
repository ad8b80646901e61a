#pragma once

// Calls end to end on loopback: the app's engine (the GStreamer plug-in behind the Linux
// facility) against a bare webrtcbin peer, both relay-only through a real coturn, with the
// relay credentials from the fake backend, sound from a private PulseAudio server. The
// signalling goes the way it goes in the app: the engine's messages through ChatService to the
// fake backend's chat socket, the socket's call events through ChatService and the call
// coordinator back to the engine; the fixture only carries the peer's JSON lines to and from
// that socket.
#include "fake_backend.h"
#include "services/calls/call_coordinator.h"
#include "services/calls/voice_call_service.h"
#include "support/backend_environment.h"
#include "support/coturn_server.h"
#include "support/fake_storage.h"
#include "support/pulse_audio_server.h"
#include "support/test_peer.h"

#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class CallMediaFixture : public ::testing::Test
{
public:
    using Json = nlohmann::ordered_json;
    static constexpr qint64 kConversation = 12;
    static inline const QString kMember = QStringLiteral("A12345");

    void SetUp() override;
    void TearDown() override;

    static VoiceCallService &service() { return VoiceCallService::instance(); }
    static QString text(const Json &value)
    {
        return QString::fromStdString(value.get<std::string>());
    }

    bool startPulse(PulseAudioServer::Source source = PulseAudioServer::Source::sine440);
    // The sound server's recordings of this process (the microphone while a call holds it).
    QStringList appRecordings() const;
    // The sound server's playbacks of this process (a tone, the other side's sound).
    QStringList appPlaybacks() const;

    // Starts a peer whose signalling travels over the chat socket.
    bool startPeer(TestPeer &which, bool offer = false, bool video = false,
                   const QString &policy = QStringLiteral("relay"));
    bool startPeer(bool offer = false, bool video = false,
                   const QString &policy = QStringLiteral("relay"));

    // A frame the app sent on the chat socket, as support's side reads it.
    void toPeer(const QString &frameText);
    // The peer's signalling, as the server relays support's frames to the member's socket.
    void fromPeer(const QJsonObject &message);
    void sendAnswer(const QString &sdp);
    void toApp(const Json &frame);

    // Every call frame the app has sent so far: a typing frame sent behind them on the same
    // socket has arrived, so they have too.
    QList<Json> sentSoFar();
    QStringList sentTypes();
    bool inCall(std::chrono::milliseconds limit = std::chrono::seconds(20));
    bool logged(const QString &part, const QString &tag = QStringLiteral("CALL")) const;
    // How many log entries under the tag hold the part.
    int loggedCount(const QString &part, const QString &tag = QStringLiteral("CALL")) const;
    // The byte counts of the newest statistics read's RTP lines, by direction and kind ("IN
    // audio", "OUT video"); a kind seen twice in one direction of one read is named "twice: ...".
    static QMap<QString, qlonglong> lastRtpBytes();
    // The plug-in's developer diagnostics ("kalvoro.webrtc") since the test began.
    static QStringList webrtcDiagnostics();

    // The peer's newest dominant frequency, once it decoded sound.
    double peerFrequency() const;
    bool peerHears(double frequency);
    // Whether the sound server's output plays the frequency (a few tries: playback starts a
    // moment after the connection).
    bool outputCarries(double frequency);
    std::optional<QJsonObject> peerStats();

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
