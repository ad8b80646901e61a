#pragma once

#include "services/platform/peer_connection.h"
#include "services/platform/peer_connection_configuration.h"
#include "webrtc_text.h"

#include <QList>

#include <gst/gst.h>

#include <memory>
#include <optional>

class GstCallPipeline;
class GstLocalTrack;
class GstRemoteStream;
class GstRemoteTrack;
class GstSender;
class GstFrameRelay;

// A peer connection on GStreamer's webrtcbin with libnice. It joins the pipeline of the local
// capture whose tracks it sends; the send branches are linked when the description that fixes
// their payload types is made: the caller's offer (Opus 111, VP8 96) or, for an answer, the
// offer's own payload types, before linking. A video section without VP8 is left unanswered
// (webrtcbin 1.22 rejects it), and audio goes on.
//
// webrtcbin reports candidates by m-line index and takes remote ones by index: a local
// candidate gets the "a=mid" of its m-line, a remote one goes to the m-line its mid names
// (else its index). webrtcbin does not say whether a remote candidate was usable, so a
// malformed line is refused here.
//
// Its other jobs live beside it: the relay servers and the release of their allocations
// (GstIceAgent), webrtcbin's notices (GstPeerSignals), what the other side sends
// (GstReceiveBranch) and the statistics (GstPeerStats).
class GstPeerConnection : public PeerConnection
{
    Q_OBJECT
public:
    explicit GstPeerConnection(const PeerConnectionConfiguration &configuration);
    ~GstPeerConnection() override;

    std::shared_ptr<RtpSender> addTrack(std::shared_ptr<MediaStreamTrack> track,
                                        std::shared_ptr<MediaStream> stream) override;
    QList<std::shared_ptr<RtpSender>> senders() const override;
    QCoro::Task<SessionDescription> createOffer() override;
    QCoro::Task<SessionDescription> createAnswer() override;
    QCoro::Task<> setLocalDescription(SessionDescription description) override;
    QCoro::Task<> setRemoteDescription(SessionDescription description) override;
    QCoro::Task<> addIceCandidate(IceCandidate candidate) override;
    QCoro::Task<QList<StatsReport>> getStats() override;
    void close() override;

    // The payload types of the caller's offer.
    static constexpr int opusPayloadType = 111;
    static constexpr int vp8PayloadType = 96;

    // Shared with webrtcbin's signal handlers, which run on its threads.
    struct Bridge;

private:
    struct SendTrack
    {
        std::shared_ptr<GstLocalTrack> track;
        std::shared_ptr<GstSender> sender;
        bool linked = false;
    };

    void joinPipeline(std::shared_ptr<GstCallPipeline> pipeline);
    void ensurePipeline();
    void linkTrack(SendTrack &send, int payloadType, std::optional<int> mline);
    void linkForAnswer();
    void checkOpen() const;

    // From the bridge, on the GUI thread.
    void localCandidate(int mline, const QString &candidate);
    void remoteTrack(std::shared_ptr<GstRemoteTrack> track);

    GstElement *m_webrtc = nullptr;
    std::shared_ptr<GstCallPipeline> m_pipeline;
    std::shared_ptr<Bridge> m_bridge;
    // The development stand-in for a wedged device, for a pipeline this connection makes.
    QString m_teardownHold;
    QList<SendTrack> m_tracks;
    QList<WebRtcText::SdpSection> m_localSections;
    QList<WebRtcText::SdpSection> m_remoteSections;
    std::shared_ptr<GstRemoteStream> m_remoteStream;
    bool m_closed = false;

    friend struct Bridge;
};
