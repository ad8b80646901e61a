#include "gst_peer_connection.h"

#include "gst_call_pipeline.h"
#include "gst_capture.h"
#include "gst_elements.h"
#include "gst_ice_agent.h"
#include "gst_local_track.h"
#include "gst_peer_bridge.h"
#include "gst_peer_signals.h"
#include "gst_peer_stats.h"
#include "gst_pending.h"
#include "gst_receive_branch.h"
#include "gst_remote_stream.h"
#include "gst_remote_track.h"
#include "gst_runtime.h"
#include "gst_sender.h"

#include "services/platform/media_stream.h"

#include <QLoggingCategory>

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <stdexcept>

Q_LOGGING_CATEGORY(gstPeerLog, "kalvoro.webrtc")

namespace {

using GstElements::capsFilter;

GstElement *element(const char *factory)
{
    return GstElements::make(factory);
}

GstWebRTCSDPType sdpType(const QString &type)
{
    if (type == QLatin1String("offer"))
        return GST_WEBRTC_SDP_TYPE_OFFER;
    if (type == QLatin1String("answer"))
        return GST_WEBRTC_SDP_TYPE_ANSWER;
    if (type == QLatin1String("pranswer"))
        return GST_WEBRTC_SDP_TYPE_PRANSWER;
    if (type == QLatin1String("rollback"))
        return GST_WEBRTC_SDP_TYPE_ROLLBACK;
    throw std::invalid_argument("unknown SDP type: " + type.toStdString());
}

SessionDescription descriptionFrom(const GstReply &reply, const char *field)
{
    GstWebRTCSessionDescription *description = nullptr;
    gst_structure_get(reply.get(), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                      nullptr);
    if (!description)
        throw std::runtime_error(std::string("webrtcbin gave no ") + field);
    gchar *text = gst_sdp_message_as_text(description->sdp);
    SessionDescription made{QString::fromUtf8(text), QString::fromLatin1(field)};
    g_free(text);
    gst_webrtc_session_description_free(description);
    return made;
}

} // namespace

GstPeerConnection::GstPeerConnection(const PeerConnectionConfiguration &configuration)
    : m_bridge(std::make_shared<Bridge>())
    , m_teardownHold(configuration.development.teardownHold)
{
    m_bridge->target = this;
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc)
        throw std::runtime_error("GStreamer element missing: webrtcbin");
    gst_object_ref_sink(m_webrtc);

    GstIceAgent::configure(m_webrtc, configuration);
    GstPeerSignals::connect(m_webrtc, m_bridge);
    GstReceiveBranch::connect(m_webrtc, m_bridge);
}

GstPeerConnection::~GstPeerConnection()
{
    close();
}

void GstPeerConnection::checkOpen() const
{
    if (m_closed)
        throw std::runtime_error("the peer connection is closed");
}

void GstPeerConnection::joinPipeline(std::shared_ptr<GstCallPipeline> pipeline)
{
    m_pipeline = std::move(pipeline);
    if (GstElement *probe = m_pipeline->takeEchoProbe())
        m_bridge->setEchoProbe(probe);
    gst_bin_add(GST_BIN(m_pipeline->pipeline()), m_webrtc);
    gst_element_sync_state_with_parent(m_webrtc);
}

void GstPeerConnection::ensurePipeline()
{
    if (!m_pipeline)
        joinPipeline(GstCallPipeline::createEmpty(m_teardownHold));
}

std::shared_ptr<RtpSender> GstPeerConnection::addTrack(std::shared_ptr<MediaStreamTrack> track,
                                                       std::shared_ptr<MediaStream>)
{
    checkOpen();
    auto local = std::dynamic_pointer_cast<GstLocalTrack>(track);
    const std::shared_ptr<GstCapture> capture = local ? local->capture() : nullptr;
    if (!capture)
        throw std::invalid_argument("addTrack: not a live track of this engine's capture");
    if (!m_pipeline)
        joinPipeline(capture->pipeline);
    else if (m_pipeline != capture->pipeline)
        throw std::invalid_argument("addTrack: the tracks of one connection share a capture");
    SendTrack send{local, std::make_shared<GstSender>(track)};
    m_tracks.append(send);
    return send.sender;
}

QList<std::shared_ptr<RtpSender>> GstPeerConnection::senders() const
{
    QList<std::shared_ptr<RtpSender>> list;
    for (const SendTrack &send : m_tracks)
        list.append(send.sender);
    return list;
}

void GstPeerConnection::linkTrack(SendTrack &send, int payloadType, std::optional<int> mline)
{
    const std::shared_ptr<GstCapture> capture = send.track->capture();
    if (!capture)
        throw std::runtime_error("the track's capture was released");
    const bool audio = send.track->kind() == QLatin1String("audio");
    GstElement *tee = audio ? capture->audioTee : capture->videoTee;
    QList<GstElement *> chain;
    GstElement *encoder = nullptr;
    GstElement *rate = nullptr;
    GstElement *queue = element("queue");
    if (audio) {
        encoder = element("opusenc");
        // What the tuned SDP asks of the other side is what this side sends too.
        g_object_set(encoder, "bitrate", 64000, "inband-fec", TRUE, "dtx", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(encoder), "audio-type", "voice");
        GstElement *payloader = element("rtpopuspay");
        g_object_set(payloader, "pt", guint(payloadType), nullptr);
        chain = {queue, encoder, payloader,
                 capsFilter(QStringLiteral("application/x-rtp,media=audio,encoding-name=OPUS,"
                                           "payload=%1,clock-rate=48000,encoding-params=(string)2")
                                .arg(payloadType))};
    } else {
        g_object_set(queue, "leaky", 2, "max-size-buffers", 3u, nullptr);
        rate = element("videorate");
        g_object_set(rate, "drop-only", TRUE, "max-rate", 60, nullptr);
        encoder = element("vp8enc");
        g_object_set(encoder, "deadline", gint64(1), "cpu-used", 8, "target-bitrate", 2000000,
                     "keyframe-max-dist", 60, "lag-in-frames", 0, nullptr);
        gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default");
        GstElement *payloader = element("rtpvp8pay");
        g_object_set(payloader, "pt", guint(payloadType), nullptr);
        gst_util_set_object_arg(G_OBJECT(payloader), "picture-id-mode", "15-bit");
        chain = {queue, rate, encoder, payloader,
                 capsFilter(QStringLiteral("application/x-rtp,media=video,encoding-name=VP8,"
                                           "payload=%1,clock-rate=90000")
                                .arg(payloadType))};
    }
    GstElement *bin = m_pipeline->pipeline();
    GstElements::addChain(bin, chain);
    const QByteArray padName = mline ? "sink_" + QByteArray::number(*mline) : QByteArray("sink_%u");
    GstPad *webrtcPad = gst_element_request_pad_simple(m_webrtc, padName.constData());
    if (!webrtcPad)
        throw std::runtime_error("webrtcbin refused a send pad for the "
                                 + send.track->kind().toStdString() + " track");
    GstPad *payloaded = gst_element_get_static_pad(chain.last(), "src");
    const GstPadLinkReturn linked = gst_pad_link(payloaded, webrtcPad);
    gst_object_unref(payloaded);
    gst_object_unref(webrtcPad);
    if (linked != GST_PAD_LINK_OK)
        throw std::runtime_error("cannot link the send branch to webrtcbin");
    GstPad *teePad = gst_element_request_pad_simple(tee, "src_%u");
    GstPad *queuePad = gst_element_get_static_pad(queue, "sink");
    gst_pad_link(teePad, queuePad);
    gst_object_unref(queuePad);
    gst_object_unref(teePad);
    send.sender->setElements(encoder, rate);
    send.linked = true;
}

QCoro::Task<SessionDescription> GstPeerConnection::createOffer()
{
    checkOpen();
    ensurePipeline();
    for (SendTrack &send : m_tracks) {
        if (!send.linked) {
            const bool audio = send.track->kind() == QLatin1String("audio");
            linkTrack(send, audio ? opusPayloadType : vp8PayloadType, std::nullopt);
        }
    }
    GstElement *webrtc = m_webrtc;
    const GstReply reply = co_await gstPromiseReply(
        [webrtc](GstPromise *promise) {
            g_signal_emit_by_name(webrtc, "create-offer", nullptr, promise);
        },
        QStringLiteral("create-offer"));
    co_return descriptionFrom(reply, "offer");
}

QCoro::Task<SessionDescription> GstPeerConnection::createAnswer()
{
    checkOpen();
    GstElement *webrtc = m_webrtc;
    const GstReply reply = co_await gstPromiseReply(
        [webrtc](GstPromise *promise) {
            g_signal_emit_by_name(webrtc, "create-answer", nullptr, promise);
        },
        QStringLiteral("create-answer"));
    co_return descriptionFrom(reply, "answer");
}

QCoro::Task<> GstPeerConnection::setLocalDescription(SessionDescription description)
{
    checkOpen();
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new_from_text(description.sdp.toUtf8().constData(), &sdp);
    if (!sdp)
        throw std::invalid_argument("setLocalDescription: unreadable SDP");
    GstWebRTCSessionDescription *made =
        gst_webrtc_session_description_new(sdpType(description.type), sdp);
    GstElement *webrtc = m_webrtc;
    const GstReply reply = co_await gstPromiseReply(
        [webrtc, made](GstPromise *promise) {
            g_signal_emit_by_name(webrtc, "set-local-description", made, promise);
            gst_webrtc_session_description_free(made);
        },
        QStringLiteral("set-local-description"));
    Q_UNUSED(reply);
    m_localSections = WebRtcText::sdpSections(description.sdp);
}

QCoro::Task<> GstPeerConnection::setRemoteDescription(SessionDescription description)
{
    checkOpen();
    ensurePipeline();
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new_from_text(description.sdp.toUtf8().constData(), &sdp);
    if (!sdp)
        throw std::invalid_argument("setRemoteDescription: unreadable SDP");
    GstWebRTCSessionDescription *made =
        gst_webrtc_session_description_new(sdpType(description.type), sdp);
    GstElement *webrtc = m_webrtc;
    const GstReply reply = co_await gstPromiseReply(
        [webrtc, made](GstPromise *promise) {
            g_signal_emit_by_name(webrtc, "set-remote-description", made, promise);
            gst_webrtc_session_description_free(made);
        },
        QStringLiteral("set-remote-description"));
    Q_UNUSED(reply);
    checkOpen();
    m_remoteSections = WebRtcText::sdpSections(description.sdp);
    if (description.type == QLatin1String("offer"))
        linkForAnswer();
}

void GstPeerConnection::linkForAnswer()
{
    QList<int> used;
    for (SendTrack &send : m_tracks) {
        if (send.linked)
            continue;
        const bool audio = send.track->kind() == QLatin1String("audio");
        const QString codec = audio ? QStringLiteral("OPUS") : QStringLiteral("VP8");
        for (int i = 0; i < m_remoteSections.size(); ++i) {
            const WebRtcText::SdpSection &section = m_remoteSections.at(i);
            if (used.contains(i) || section.kind != send.track->kind())
                continue;
            used << i;
            const std::optional<int> payloadType = section.payloadType(codec);
            if (!payloadType) {
                qCInfo(gstPeerLog)
                    << "the offer's" << section.kind << "section has no" << codec << "- not sent";
                break;
            }
            linkTrack(send, *payloadType, i);
            break;
        }
    }
}

QCoro::Task<> GstPeerConnection::addIceCandidate(IceCandidate candidate)
{
    checkOpen();
    if (candidate.candidate.isEmpty())
        co_return; // the other side's end of candidates: nothing to add
    if (!WebRtcText::isCandidateLine(candidate.candidate))
        throw std::invalid_argument("addIceCandidate: malformed candidate line");
    int mline = candidate.sdpMLineIndex;
    if (const auto byMid = WebRtcText::sectionIndexOfMid(m_remoteSections, candidate.sdpMid))
        mline = *byMid;
    if (mline < 0 || (!m_remoteSections.isEmpty() && mline >= m_remoteSections.size()))
        throw std::invalid_argument("addIceCandidate: no media section for this candidate");
    QString line = candidate.candidate;
    if (line.startsWith(QLatin1String("a=")))
        line = line.mid(2);
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", guint(mline), line.toUtf8().constData());
    co_return;
}

QCoro::Task<QList<StatsReport>> GstPeerConnection::getStats()
{
    checkOpen();
    GstElement *webrtc = m_webrtc;
    // The transports exist once the descriptions are set; each is counted from its first read.
    GstPeerStats::countReceived(webrtc, m_bridge);
    const GstBridgeRef bridge = m_bridge;
    const GstReply reply = co_await gstPromiseReply(
        [webrtc](GstPromise *promise) {
            g_signal_emit_by_name(webrtc, "get-stats", nullptr, promise);
        },
        QStringLiteral("get-stats"));
    co_return GstPeerStats::reports(reply.get(), *bridge);
}

void GstPeerConnection::localCandidate(int mline, const QString &candidate)
{
    const QString mid =
        mline >= 0 && mline < m_localSections.size() ? m_localSections.at(mline).mid : QString();
    Q_EMIT iceCandidate(
        IceCandidate{candidate, mid.isEmpty() ? QString::number(mline) : mid, mline});
}

void GstPeerConnection::remoteTrack(std::shared_ptr<GstRemoteTrack> track)
{
    if (!m_remoteStream)
        m_remoteStream = std::make_shared<GstRemoteStream>();
    m_remoteStream->addTrack(track);
    TrackEvent event;
    event.track = track;
    event.streams = {m_remoteStream};
    Q_EMIT this->track(event);
}

void GstPeerConnection::close()
{
    if (m_closed)
        return;
    m_closed = true;
    m_bridge->target.clear();
    if (m_remoteStream)
        m_remoteStream->dispose();
    const bool inPipeline = m_pipeline != nullptr;
    GstElement *webrtc = std::exchange(m_webrtc, nullptr);
    // Queued before the pipeline's teardown, which the reset below may queue.
    GstRuntime::onWorker([webrtc] { GstIceAgent::close(webrtc); });
    m_pipeline.reset();
    // After the pipeline's own teardown (the worker keeps the order): the element stops with
    // it, or here when it never joined one.
    const QString what =
        QStringLiteral("peer connection ") + QString::fromUtf8(GST_OBJECT_NAME(webrtc));
    GstRuntime::tearDownOnWorker(what, [webrtc, inPipeline] {
        if (!inPipeline)
            gst_element_set_state(webrtc, GST_STATE_NULL);
        gst_object_unref(webrtc);
    });
}
