#pragma once

#include "support/coturn_server.h"
#include "support/dashboard_call_fixture.h"
#include "support/pulse_audio_server.h"
#include "support/test_peer.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Calls with support end to end: the signed-in dashboard on the fake backend's chat socket,
// the Linux call engine relay-only through a real coturn, sound from a private PulseAudio
// server, and a bare webrtcbin peer as support. The peer's signalling travels over the chat
// socket as support's frames; the app's call frames reach the peer.
class SupportCallFixture : public DashboardCallFixture
{
protected:
    // The names support's frames carry.
    static inline const QString callerName = QStringLiteral("Mara");
    static inline const QString answererName = QStringLiteral("Eva S.");

    void SetUp() override;
    void TearDown() override;

    bool startPulse(PulseAudioServer::Source source = PulseAudioServer::Source::sine440);
    // The sound server's recordings of this process (the microphone while a call holds it).
    QStringList appRecordings() const;
    // The camera sends the engine's test pattern.
    void useTestCamera();

    // Starts support's side: with `offer` it calls the member at once, else it answers the
    // member's offer.
    bool startPeer(bool offer, bool video = false);

    double peerFrequency() const;
    // Whether the peer decodes the tone, within a generous wait.
    bool peerHears(double frequency);
    // Whether the peer decodes the app's video, 640 wide, within a generous wait.
    bool peerSeesVideo();
    // Waits until the app sent at least `count` frames of that type.
    bool waitSent(const QString &type, int count = 1,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));

    // While set, support's answer waits until released (the calling state can be looked at).
    bool holdAnswer = false;
    bool answerHeld() const { return !m_heldAnswer.isEmpty(); }
    void releaseAnswer();

    CoturnServer coturn;
    std::optional<PulseAudioServer> pulse;
    TestPeer peer{QStringLiteral(KALVORO_WEBRTC_TEST_PEER)};

private:
    void fromPeer(const QJsonObject &message);
    void toPeer(const QString &text);

    QString m_heldAnswer;
};
