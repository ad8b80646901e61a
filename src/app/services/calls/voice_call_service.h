#pragma once

#include "services/calls/call_signaling.h"
#include "services/calls/call_start_failure.h"
#include "services/calls/call_state.h"
#include "services/platform/audio_player.h"
#include "services/platform/ice_candidate.h"
#include "services/platform/peer_connection_configuration.h"
#include "services/platform/peer_connection_states.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AppTimer;
class MediaStream;
class PeerConnection;
class WebRtcEngine;
struct StatsReport;
struct TrackEvent;

// The engine of voice and video calls between the member and the association's support: at
// most one call at a time, driven through CallState. It owns the call's peer connection (relay
// servers only) and media, plays the ring-back and rejection tones, and sends its signalling
// (offer, answer, candidates, "busy", end) through the CallSignaling it is given: the signed-in
// member's call coordinator, which hands it to the chat socket.
//
// Everything runs on the GUI thread. startCall and acceptCall wait on media, relay credentials
// and the WebRTC engine; a hang-up or a remote end while they wait abandons them (each wait is
// followed by a check that the call is still the same), so no offer or answer goes out for an
// ended call and idle holds no device or connection. What the ICE library never reports counts
// as the connection failing: gathering that ends without a relay candidate, no connection 30 s
// after both descriptions are set, and a dead path during the call: nothing at all from the
// other side for 30 s, neither media nor its control reports. A side that holds or mutes
// (sends no media, goes on reporting) keeps its call.
class VoiceCallService : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds statsInterval{3'000};
    static constexpr std::chrono::milliseconds connectLimit{30'000};
    static constexpr std::chrono::milliseconds deadPathLimit{30'000};
    // How long a relay candidate may still come after the engine said gathering was complete
    // (webrtcbin can say so before it hands out the candidates it gathered).
    static constexpr std::chrono::milliseconds relayCandidateGrace{2'000};

    static VoiceCallService &instance();

    CallState callState() const { return m_callState; }
    std::shared_ptr<MediaStream> localStream() const { return m_localStream; }
    std::shared_ptr<MediaStream> remoteStream() const { return m_remoteStream; }
    bool isMuted() const { return m_isMuted; }
    bool isSpeakerOn() const { return m_isSpeakerOn; }
    bool isVideoCall() const { return m_isVideoCall; }
    bool isCameraOff() const { return m_isCameraOff; }
    std::optional<CallStartFailure> lastStartFailure() const { return m_lastStartFailure; }
    std::optional<qint64> conversationId() const { return m_conversationId; }
    bool hasPeerConnection() const { return m_peerConnection != nullptr; }
    bool remoteDescriptionSet() const { return m_remoteDescriptionSet; }
    int pendingCandidateCount() const { return int(m_pendingCandidates.size()); }

    // Where the signalling goes; without one (no member signed in) it is dropped. The engine
    // does not own it: whoever sets it takes it away again before it goes.
    void setSignaling(CallSignaling *signaling) { m_signaling = signaling; }
    CallSignaling *signaling() const { return m_signaling; }

    // An outgoing call to support in the conversation; true once the offer went to the
    // callback. On false, lastStartFailure says why.
    QCoro::Task<bool> startCall(qint64 conversationId, bool video = false);
    // An incoming offer: rings when idle, else answers "busy" for it. Waits for nothing.
    void handleIncomingCall(qint64 conversationId, const QString &callerName);
    // Answers the ringing offer; true once the answer went to the callback.
    QCoro::Task<bool> acceptCall(QString sdp, QString sdpType);
    // The callee's answer to the outgoing call.
    QCoro::Task<> handleCallAnswer(QString sdp, QString sdpType);
    // A candidate of the other side: added, queued until it can be, or (in idle) dropped.
    QCoro::Task<> handleIceCandidate(QString candidate, QString sdpMid, int sdpMLineIndex);
    // Support refused the outgoing call.
    void handleCallRejected(const QString &reason);
    // The other side ended the call (or it was refused here): release, no signalling.
    void handleCallEnded();
    // The member hangs up: "call_end" to the other side, then release.
    void endCall();

    void toggleMute();
    void toggleSpeaker();
    QCoro::Task<> switchCamera();
    void toggleCamera();

    // Whether an offer asks for video.
    static bool offerSendsVideo(const QString &sdp);

    // Test seams: an idle engine with the production limits and no callback; shorter limits;
    // another ICE transport policy (to see host candidates win without the relay rule).
    static void resetForTests();
    void setLimitsForTests(std::chrono::milliseconds stats, std::chrono::milliseconds connect,
                           std::chrono::milliseconds deadPath);
    void setIceTransportPolicyForTests(const QString &policy) { m_iceTransportPolicy = policy; }

Q_SIGNALS:
    // Every state change, and every repeated setting of the same state.
    void callStateChanged(CallState state);
    // The other side's stream when its tracks arrive; nullptr when the call is released.
    void remoteStreamChanged(std::shared_ptr<MediaStream> stream);
    void iceConnectionStateChanged(std::optional<IceConnectionState> state);

private:
    // Thrown when the call a step belongs to ended while the step waited.
    struct Abandoned
    {
    };

    VoiceCallService();
    void makeTimers();

    void setCallState(CallState state);
    void updateRingSound(CallState state);
    void playRingback();
    void stopRingback();
    void playRejectedTone();
    static QCoro::Task<> reportToneFailure(QCoro::Task<> started, QString failure);
    void cleanup();
    void checkGeneration(quint64 generation) const;

    QCoro::Task<std::shared_ptr<MediaStream>> getLocalStream(bool video, quint64 generation);
    QCoro::Task<> logDevices(quint64 generation);
    QCoro::Task<> createPeerConnection(quint64 generation);
    void addLocalTracks(bool accepting);
    QCoro::Task<> applyBitrateCaps(quint64 generation);
    QCoro::Task<> processQueuedCandidates(quint64 generation);
    void applyAudioRoute();
    void logSdpSummary(const QString &label, const QString &sdp);

    void attachHandlers(PeerConnection *connection, quint64 generation);
    void onConnectionState(PeerConnectionState state);
    void onTrack(const TrackEvent &event);
    void onLocalCandidate(const IceCandidate &candidate);
    void onGatheringState(IceGatheringState state);
    void connectionLost(const QString &reason);

    void startStatsLogging();
    void stopStatsLogging();
    QCoro::Task<> logStats(quint64 generation);
    void watchDeadPath(const QList<StatsReport> &reports);
    void startConnectWatch();

    std::shared_ptr<PeerConnection> m_peerConnection;
    std::shared_ptr<MediaStream> m_localStream;
    std::shared_ptr<MediaStream> m_remoteStream;
    QList<IceCandidate> m_pendingCandidates;
    bool m_remoteDescriptionSet = false;
    CallState m_callState = CallState::idle;
    std::optional<qint64> m_conversationId;
    bool m_isMuted = false;
    bool m_isSpeakerOn = false;
    bool m_isVideoCall = false;
    bool m_isCameraOff = false;
    std::optional<CallStartFailure> m_lastStartFailure;
    CallSignaling *m_signaling = nullptr;
    std::unique_ptr<AudioPlayer> m_ringbackPlayer;
    std::unique_ptr<AudioPlayer> m_rejectedTonePlayer;

    // Bumped by every release: a step that finds another value after a wait belongs to a call
    // that has ended.
    quint64 m_generation = 0;
    AppTimer *m_statsTimer = nullptr;
    bool m_statsReading = false;
    AppTimer *m_connectTimer = nullptr;
    AppTimer *m_relayTimer = nullptr;
    bool m_relayCandidateSeen = false;
    // What had come from the other side at the last statistics read, and for how long nothing
    // more has come.
    std::optional<qint64> m_lastReceived;
    std::chrono::milliseconds m_quietFor{0};
    std::chrono::milliseconds m_statsInterval = statsInterval;
    std::chrono::milliseconds m_connectLimit = connectLimit;
    std::chrono::milliseconds m_deadPathLimit = deadPathLimit;
    QString m_iceTransportPolicy = QStringLiteral("relay");
};
