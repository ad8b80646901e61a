#include "gst_peer_connection.h"

#include "gst_call_pipeline.h"
#include "gst_capture.h"
#include "gst_frame_relay.h"
#include "gst_local_track.h"
#include "gst_remote_stream.h"
#include "gst_remote_track.h"
#include "gst_runtime.h"
#include "gst_sender.h"

#include "services/core/app_settings.h"
#include "services/platform/media_stream.h"

#include <QLoggingCategory>
#include <QPointer>

#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <agent.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>

Q_LOGGING_CATEGORY(gstPeerLog, "kalvoro.webrtc")

struct GstPeerConnection::Bridge
{
    // Read and written on the GUI thread only.
    QPointer<GstPeerConnection> target;
    // The capture's echo probe, for the first received sound (taken on a streaming thread).
    std::mutex mutex;
    GstElement *echoProbe = nullptr;

    ~Bridge()
    {
        if (echoProbe)
            gst_object_unref(echoProbe);
    }

    GstElement *takeEchoProbe()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(echoProbe, nullptr);
    }

    // On the GUI thread.
    static void deliverCandidate(GstPeerConnection *connection, int mline, const QString &text)
    {
        connection->localCandidate(mline, text);
    }
    static void deliverTrack(GstPeerConnection *connection, std::shared_ptr<GstRemoteTrack> track)
    {
        connection->remoteTrack(std::move(track));
    }
};

namespace {

using BridgeRef = std::shared_ptr<GstPeerConnection::Bridge>;

BridgeRef &bridgeOf(gpointer data)
{
    return *static_cast<BridgeRef *>(data);
}

void connectBridge(GstElement *webrtc, const char *signal, GCallback callback,
                   const BridgeRef &bridge)
{
    g_signal_connect_data(
        webrtc, signal, callback, new BridgeRef(bridge),
        [](gpointer data, GClosure *) { delete static_cast<BridgeRef *>(data); }, GConnectFlags(0));
}

// Runs on the GUI thread while the connection is open.
void toConnection(const BridgeRef &bridge, std::function<void(GstPeerConnection *)> step)
{
    GstRuntime::onGui([bridge, step] {
        if (GstPeerConnection *connection = bridge->target)
            step(connection);
    });
}

PeerConnectionState peerState(int state)
{
    switch (state) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING:
        return PeerConnectionState::connecting;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED:
        return PeerConnectionState::connected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED:
        return PeerConnectionState::disconnected;
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED:
        return PeerConnectionState::failed;
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED:
        return PeerConnectionState::closed;
    default:
        return PeerConnectionState::new_;
    }
}

IceConnectionState iceState(int state)
{
    switch (state) {
    case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
        return IceConnectionState::checking;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
        return IceConnectionState::connected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
        return IceConnectionState::completed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
        return IceConnectionState::failed;
    case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
        return IceConnectionState::disconnected;
    case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
        return IceConnectionState::closed;
    default:
        return IceConnectionState::new_;
    }
}

IceGatheringState gatheringState(int state)
{
    switch (state) {
    case GST_WEBRTC_ICE_GATHERING_STATE_GATHERING:
        return IceGatheringState::gathering;
    case GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE:
        return IceGatheringState::complete;
    default:
        return IceGatheringState::new_;
    }
}

SignalingState signalingState(int state)
{
    switch (state) {
    case GST_WEBRTC_SIGNALING_STATE_CLOSED:
        return SignalingState::closed;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_OFFER:
        return SignalingState::haveLocalOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_OFFER:
        return SignalingState::haveRemoteOffer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_LOCAL_PRANSWER:
        return SignalingState::haveLocalPranswer;
    case GST_WEBRTC_SIGNALING_STATE_HAVE_REMOTE_PRANSWER:
        return SignalingState::haveRemotePranswer;
    default:
        return SignalingState::stable;
    }
}

int enumProperty(GstElement *webrtc, const char *name)
{
    gint value = 0;
    g_object_get(webrtc, name, &value, nullptr);
    return value;
}

void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer data)
{
    const QString text = QString::fromUtf8(candidate ? candidate : "");
    toConnection(bridgeOf(data), [mline, text](GstPeerConnection *connection) {
        GstPeerConnection::Bridge::deliverCandidate(connection, int(mline), text);
    });
}

void onConnectionState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const PeerConnectionState state = peerState(enumProperty(webrtc, "connection-state"));
    toConnection(bridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->connectionStateChanged(state);
    });
}

void onIceConnectionState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const IceConnectionState state = iceState(enumProperty(webrtc, "ice-connection-state"));
    toConnection(bridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->iceConnectionStateChanged(state);
    });
}

void onGatheringState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const IceGatheringState state = gatheringState(enumProperty(webrtc, "ice-gathering-state"));
    toConnection(bridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->iceGatheringStateChanged(state);
    });
}

void onSignalingState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const SignalingState state = signalingState(enumProperty(webrtc, "signaling-state"));
    toConnection(bridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->signalingStateChanged(state);
    });
}

GstElement *element(const char *factory)
{
    GstElement *made = gst_element_factory_make(factory, nullptr);
    if (!made)
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    return made;
}

GstElement *capsElement(const QString &caps)
{
    GstElement *filter = element("capsfilter");
    GstCaps *parsed = gst_caps_from_string(caps.toUtf8().constData());
    g_object_set(filter, "caps", parsed, nullptr);
    gst_caps_unref(parsed);
    return filter;
}

// Adds the elements to the bin, links them in order and starts them downstream first.
void addChain(GstElement *bin, const QList<GstElement *> &chain)
{
    for (GstElement *made : chain)
        gst_bin_add(GST_BIN(bin), made);
    for (int i = 1; i < chain.size(); ++i) {
        if (!gst_element_link(chain.at(i - 1), chain.at(i))) {
            throw std::runtime_error(std::string("cannot link ") + GST_ELEMENT_NAME(chain.at(i - 1))
                                     + " to " + GST_ELEMENT_NAME(chain.at(i)));
        }
    }
    for (auto it = chain.crbegin(); it != chain.crend(); ++it)
        gst_element_sync_state_with_parent(*it);
}

// A received stream's decoding and playback, built on the streaming thread that announced it.
void onPadAdded(GstElement *webrtc, GstPad *pad, gpointer data)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    const BridgeRef &bridge = bridgeOf(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const QString encoding = QString::fromUtf8(
        structure ? gst_structure_get_string(structure, "encoding-name") : nullptr);
    if (caps)
        gst_caps_unref(caps);
    auto *bin = GST_ELEMENT(gst_object_get_parent(GST_OBJECT(webrtc)));
    if (!bin)
        return;
    try {
        QList<GstElement *> chain;
        GstElement *decoder = nullptr;
        GstElement *volume = nullptr;
        std::shared_ptr<GstFrameRelay> relay;
        QString kind;
        if (encoding.compare(QLatin1String("OPUS"), Qt::CaseInsensitive) == 0) {
            kind = QStringLiteral("audio");
            decoder = element("opusdec");
            volume = element("volume");
            chain = {element("rtpopusdepay"),
                     decoder,
                     element("audioconvert"),
                     element("audioresample"),
                     capsElement(QStringLiteral("audio/x-raw,format=S16LE,rate=48000")),
                     volume};
            // The echo canceller hears what is played back.
            if (GstElement *probe = bridge->takeEchoProbe()) {
                chain << probe;
                gst_object_unref(probe);
            }
            chain << element("audioconvert") << element("pulsesink");
        } else if (encoding.compare(QLatin1String("VP8"), Qt::CaseInsensitive) == 0) {
            kind = QStringLiteral("video");
            decoder = element("vp8dec");
            GstElement *sink = element("appsink");
            g_object_set(sink, "sync", FALSE, "max-buffers", 1u, "drop", TRUE, nullptr);
            chain = {element("rtpvp8depay"), decoder, element("videoconvert"),
                     capsElement(QStringLiteral("video/x-raw,format=RGBx")), sink};
            relay = GstFrameRelay::create(nullptr);
            GstFrameRelay::attach(relay, sink);
        } else {
            // A codec this engine does not decode: received and dropped.
            chain = {element("fakesink")};
        }
        auto remote = std::make_shared<QPointer<GstRemoteTrack>>();
        if (!kind.isEmpty()) {
            // Announced before the first buffer can pass, so the track exists when it does.
            GstElement *volumeRef = volume ? GST_ELEMENT(gst_object_ref(volume)) : nullptr;
            GstRuntime::onGui([bridge, kind, volumeRef, relay, remote] {
                auto track = std::make_shared<GstRemoteTrack>(kind, volumeRef);
                if (volumeRef)
                    gst_object_unref(volumeRef);
                if (relay) {
                    relay->setTarget(track.get());
                    track->setRelay(relay);
                }
                *remote = track.get();
                if (GstPeerConnection *connection = bridge->target)
                    GstPeerConnection::Bridge::deliverTrack(connection, track);
            });
        }
        addChain(bin, chain);
        if (decoder) {
            GstPad *decoded = gst_element_get_static_pad(decoder, "src");
            gstOnFirstBuffer(decoded, [remote] {
                if (GstRemoteTrack *track = *remote)
                    track->markFlowing();
            });
            gst_object_unref(decoded);
        }
        GstPad *sinkPad = gst_element_get_static_pad(chain.first(), "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        GstRuntime::onGui([text] { qCWarning(gstPeerLog) << "received stream dropped:" << text; });
    }
    gst_object_unref(bin);
}

QString camelCase(const char *name)
{
    const QStringList parts = QString::fromUtf8(name).split(QLatin1Char('-'));
    QString text = parts.first();
    for (int i = 1; i < parts.size(); ++i) {
        if (!parts.at(i).isEmpty())
            text += parts.at(i).at(0).toUpper() + parts.at(i).mid(1);
    }
    return text;
}

QVariant statsValue(const GValue *value)
{
    switch (G_VALUE_TYPE(value)) {
    case G_TYPE_STRING:
        return QString::fromUtf8(g_value_get_string(value));
    case G_TYPE_BOOLEAN:
        return bool(g_value_get_boolean(value));
    case G_TYPE_INT:
        return g_value_get_int(value);
    case G_TYPE_UINT:
        return g_value_get_uint(value);
    case G_TYPE_INT64:
        return qlonglong(g_value_get_int64(value));
    case G_TYPE_UINT64:
        return qulonglong(g_value_get_uint64(value));
    case G_TYPE_DOUBLE:
        return g_value_get_double(value);
    default:
        return {};
    }
}

QList<StatsReport> statsReports(const GstStructure *reply)
{
    QList<StatsReport> reports;
    const int count = gst_structure_n_fields(reply);
    for (int i = 0; i < count; ++i) {
        const GValue *value =
            gst_structure_get_value(reply, gst_structure_nth_field_name(reply, i));
        if (!GST_VALUE_HOLDS_STRUCTURE(value))
            continue;
        const GstStructure *entry = gst_value_get_structure(value);
        StatsReport report;
        report.type = QString::fromUtf8(gst_structure_get_name(entry));
        const int fields = gst_structure_n_fields(entry);
        for (int f = 0; f < fields; ++f) {
            const char *name = gst_structure_nth_field_name(entry, f);
            if (qstrcmp(name, "type") == 0)
                continue;
            const QVariant converted = statsValue(gst_structure_get_value(entry, name));
            if (!converted.isValid())
                continue;
            if (qstrcmp(name, "id") == 0)
                report.id = converted.toString();
            else
                report.values.insert(camelCase(name), converted);
        }
        reports.append(report);
    }
    // GStreamer 1.22 names every RTP stream "audio": its codec tells the kind.
    for (StatsReport &report : reports) {
        if (!report.type.endsWith(QLatin1String("-rtp")))
            continue;
        const QString codecId = report.values.value(QStringLiteral("codecId")).toString();
        for (const StatsReport &codec : std::as_const(reports)) {
            if (codec.type == QLatin1String("codec") && codec.id == codecId) {
                const QString mime = codec.values.value(QStringLiteral("mimeType")).toString();
                if (mime.contains(QLatin1Char('/')))
                    report.values.insert(QStringLiteral("kind"),
                                         mime.section(QLatin1Char('/'), 0, 0));
            }
        }
    }
    // GStreamer 1.22 labels the two ends of a pair the wrong way round: the pair's own ids say
    // which candidate is whose.
    QStringList localIds;
    QStringList remoteIds;
    for (const StatsReport &report : std::as_const(reports)) {
        if (report.type == QLatin1String("candidate-pair")) {
            localIds << report.values.value(QStringLiteral("localCandidateId")).toString();
            remoteIds << report.values.value(QStringLiteral("remoteCandidateId")).toString();
        }
    }
    for (StatsReport &report : reports) {
        if (!report.type.endsWith(QLatin1String("-candidate")))
            continue;
        if (localIds.contains(report.id))
            report.type = QStringLiteral("local-candidate");
        else if (remoteIds.contains(report.id))
            report.type = QStringLiteral("remote-candidate");
    }
    return reports;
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

// Releases the relay allocations before the pipeline stops: webrtcbin 1.22 frees its ICE agent
// with the TURN refreshes still running, so the relay would keep the allocation until it expires.
// Runs on the worker; waits at most two seconds for the agent.
void closeIceAgent(GstElement *webrtc)
{
    GObject *ice = nullptr;
    g_object_get(webrtc, "ice-agent", &ice, nullptr);
    if (!ice)
        return;
    NiceAgent *agent = nullptr;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(ice), "agent"))
        g_object_get(ice, "agent", &agent, nullptr);
    g_object_unref(ice);
    if (!agent)
        return;
    struct Closing
    {
        std::mutex mutex;
        std::condition_variable done;
        bool closed = false;
    };
    auto closing = std::make_shared<Closing>();
    nice_agent_close_async(
        agent,
        [](GObject *, GAsyncResult *, gpointer data) {
            auto *state = static_cast<std::shared_ptr<Closing> *>(data);
            {
                const std::lock_guard lock((*state)->mutex);
                (*state)->closed = true;
            }
            (*state)->done.notify_all();
            delete state;
        },
        new std::shared_ptr<Closing>(closing));
    std::unique_lock lock(closing->mutex);
    closing->done.wait_for(lock, std::chrono::seconds(2), [&] { return closing->closed; });
    lock.unlock();
    g_object_unref(agent);
}

} // namespace

GstPeerConnection::GstPeerConnection(const PeerConnectionConfiguration &configuration)
    : m_bridge(std::make_shared<Bridge>())
{
    m_bridge->target = this;
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc)
        throw std::runtime_error("GStreamer element missing: webrtcbin");
    gst_object_ref_sink(m_webrtc);

    const QString &bundle = configuration.bundlePolicy;
    g_object_set(m_webrtc, "bundle-policy",
                 bundle == QLatin1String("balanced")     ? GST_WEBRTC_BUNDLE_POLICY_BALANCED
                 : bundle == QLatin1String("max-compat") ? GST_WEBRTC_BUNDLE_POLICY_MAX_COMPAT
                                                         : GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE,
                 "ice-transport-policy",
                 configuration.iceTransportPolicy == QLatin1String("all")
                     ? GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL
                     : GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY,
                 nullptr);
    bool stunSet = false;
    for (const IceServer &server : configuration.iceServers) {
        for (const QString &url : server.urls) {
            const QString turn = WebRtcText::turnUri(url, server.username, server.credential);
            if (!turn.isEmpty()) {
                gboolean added = FALSE;
                g_signal_emit_by_name(m_webrtc, "add-turn-server", turn.toUtf8().constData(),
                                      &added);
                if (!added)
                    qCWarning(gstPeerLog) << "relay server refused:" << url;
                continue;
            }
            const QString stun = WebRtcText::stunUri(url);
            if (!stun.isEmpty() && !stunSet) {
                g_object_set(m_webrtc, "stun-server", stun.toUtf8().constData(), nullptr);
                stunSet = true;
            }
        }
    }
    // Development: gather on one address only (tests keep every candidate on loopback).
    const QString localAddress = AppSettings::instance().iceLocalAddress();
    if (!localAddress.isEmpty()) {
        GObject *agent = nullptr;
        g_object_get(m_webrtc, "ice-agent", &agent, nullptr);
        if (agent) {
            gboolean added = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", localAddress.toUtf8().constData(),
                                  &added);
            g_object_unref(agent);
        }
    }

    connectBridge(m_webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), m_bridge);
    connectBridge(m_webrtc, "notify::connection-state", G_CALLBACK(onConnectionState), m_bridge);
    connectBridge(m_webrtc, "notify::ice-connection-state", G_CALLBACK(onIceConnectionState),
                  m_bridge);
    connectBridge(m_webrtc, "notify::ice-gathering-state", G_CALLBACK(onGatheringState), m_bridge);
    connectBridge(m_webrtc, "notify::signaling-state", G_CALLBACK(onSignalingState), m_bridge);
    connectBridge(m_webrtc, "pad-added", G_CALLBACK(onPadAdded), m_bridge);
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
    if (GstElement *probe = m_pipeline->takeEchoProbe()) {
        const std::lock_guard lock(m_bridge->mutex);
        m_bridge->echoProbe = probe;
    }
    gst_bin_add(GST_BIN(m_pipeline->pipeline()), m_webrtc);
    gst_element_sync_state_with_parent(m_webrtc);
}

void GstPeerConnection::ensurePipeline()
{
    if (!m_pipeline)
        joinPipeline(GstCallPipeline::createEmpty());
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
                 capsElement(QStringLiteral("application/x-rtp,media=audio,encoding-name=OPUS,"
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
                 capsElement(QStringLiteral("application/x-rtp,media=video,encoding-name=VP8,"
                                            "payload=%1,clock-rate=90000")
                                 .arg(payloadType))};
    }
    GstElement *bin = m_pipeline->pipeline();
    addChain(bin, chain);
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
    const GstReply reply = co_await gstPromiseReply(
        [webrtc](GstPromise *promise) {
            g_signal_emit_by_name(webrtc, "get-stats", nullptr, promise);
        },
        QStringLiteral("get-stats"));
    co_return statsReports(reply.get());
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
    GstRuntime::onWorker([webrtc] { closeIceAgent(webrtc); });
    m_pipeline.reset();
    // After the pipeline's own teardown (the worker keeps the order): the element stops with
    // it, or here when it never joined one.
    GstRuntime::onWorker([webrtc, inPipeline] {
        if (!inPipeline)
            gst_element_set_state(webrtc, GST_STATE_NULL);
        gst_object_unref(webrtc);
    });
}
