#pragma once

#include "services/platform/ice_candidate.h"
#include "services/platform/peer_connection_states.h"
#include "services/platform/session_description.h"
#include "services/platform/stats_report.h"
#include "services/platform/track_event.h"
#include "utils/exported.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>

class MediaStream;
class MediaStreamTrack;
class RtpSender;

// One WebRTC connection to the other side of a call. Every operation is called on the GUI
// thread, and every signal arrives there, whatever thread the engine works on. The awaited
// operations fail with an exception whose text says why.
class KALVORO_EXPORT PeerConnection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~PeerConnection() override = default;

    // Sends the track as part of the stream; what it sends is settled with the next offer or
    // answer.
    virtual std::shared_ptr<RtpSender> addTrack(std::shared_ptr<MediaStreamTrack> track,
                                                std::shared_ptr<MediaStream> stream) = 0;
    virtual QList<std::shared_ptr<RtpSender>> senders() const = 0;

    virtual QCoro::Task<SessionDescription> createOffer() = 0;
    virtual QCoro::Task<SessionDescription> createAnswer() = 0;
    virtual QCoro::Task<> setLocalDescription(SessionDescription description) = 0;
    virtual QCoro::Task<> setRemoteDescription(SessionDescription description) = 0;
    // Fails for a candidate the engine cannot use (a malformed line, an unknown section).
    virtual QCoro::Task<> addIceCandidate(IceCandidate candidate) = 0;
    virtual QCoro::Task<QList<StatsReport>> getStats() = 0;

    // Ends the connection and lets go of its network resources; started without waiting. No
    // signal comes afterwards.
    virtual void close() = 0;

Q_SIGNALS:
    // A local candidate gathered; an empty candidate text marks the end of gathering.
    void iceCandidate(const IceCandidate &candidate);
    void iceGatheringStateChanged(IceGatheringState state);
    void iceConnectionStateChanged(IceConnectionState state);
    void signalingStateChanged(SignalingState state);
    void connectionStateChanged(PeerConnectionState state);
    // The other side started to send a track.
    void track(const TrackEvent &event);
};
