#pragma once

#include "services/platform/peer_connection.h"
#include "services/platform/peer_connection_configuration.h"
#include "services/platform/rtp_sender.h"
#include "support/fake_gate.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class FakeRtpSender;

// A peer connection without a network: it records what the engine asks of it, answers with
// scripted descriptions and statistics, and lets the test play the other side's events.
class FakePeerConnection : public PeerConnection
{
    Q_OBJECT
public:
    explicit FakePeerConnection(PeerConnectionConfiguration configuration);

    std::shared_ptr<RtpSender> addTrack(std::shared_ptr<MediaStreamTrack> track,
                                        std::shared_ptr<MediaStream> stream) override;
    QList<std::shared_ptr<RtpSender>> senders() const override;
    QCoro::Task<SessionDescription> createOffer() override;
    QCoro::Task<SessionDescription> createAnswer() override;
    QCoro::Task<> setLocalDescription(SessionDescription description) override;
    QCoro::Task<> setRemoteDescription(SessionDescription description) override;
    QCoro::Task<> addIceCandidate(IceCandidate candidate) override;
    QCoro::Task<QList<StatsReport>> getStats() override;
    void close() override { closed = true; }

    // The other side's events.
    void emitConnectionState(PeerConnectionState state) { Q_EMIT connectionStateChanged(state); }
    void emitGatheringState(IceGatheringState state) { Q_EMIT iceGatheringStateChanged(state); }
    void emitIceConnectionState(IceConnectionState state)
    {
        Q_EMIT iceConnectionStateChanged(state);
    }
    void emitLocalCandidate(const QString &candidate, const QString &mid = QStringLiteral("0"),
                            int index = 0);
    // A remote track in a stream (or without one).
    void emitRemoteTrack(const QString &kind, bool withStream = true);

    PeerConnectionConfiguration configuration;
    QList<std::shared_ptr<MediaStreamTrack>> addedTracks;
    QList<std::shared_ptr<FakeRtpSender>> fakeSenders;
    RtpParameters senderParameters;
    bool failSenders = false;
    SessionDescription offer;
    SessionDescription answer;
    std::optional<SessionDescription> localDescription;
    std::optional<SessionDescription> remoteDescription;
    QList<IceCandidate> addedCandidates;
    // A candidate for which this returns true fails to be added.
    std::function<bool(const IceCandidate &)> rejectCandidate;
    bool failRemoteDescription = false;
    QList<StatsReport> stats;
    int statsReads = 0;
    bool failStats = false;
    bool closed = false;
    // Makes setRemoteDescription and getStats wait.
    FakeGate remoteDescriptionGate;
    FakeGate statsGate;
    std::shared_ptr<MediaStream> lastRemoteStream;
};
