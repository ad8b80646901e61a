#include "gst_receive_branch.h"

#include "gst_elements.h"
#include "gst_frame_relay.h"
#include "gst_remote_track.h"
#include "gst_runtime.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(gstReceiveLog, "kalvoro.webrtc")

namespace {

using GstElements::addChain;
using GstElements::capsFilter;

GstElement *element(const char *factory)
{
    return GstElements::make(factory);
}

// A received stream's decoding and playback, built on the streaming thread that announced it.
void onPadAdded(GstElement *webrtc, GstPad *pad, gpointer data)
{
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    const GstBridgeRef &bridge = gstBridgeOf(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *structure = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    const QString encoding = QString::fromUtf8(
        structure ? gst_structure_get_string(structure, "encoding-name") : nullptr);
    // The statistics name each received stream's kind by its SSRC, as its own caps say.
    guint ssrc = 0;
    const char *media = structure ? gst_structure_get_string(structure, "media") : nullptr;
    if (media && gst_structure_get_uint(structure, "ssrc", &ssrc))
        bridge->setReceivedKind(ssrc, QString::fromUtf8(media));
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
                     capsFilter(QStringLiteral("audio/x-raw,format=S16LE,rate=48000")),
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
                     capsFilter(QStringLiteral("video/x-raw,format=RGBx")), sink};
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
        GstRuntime::onGui(
            [text] { qCWarning(gstReceiveLog) << "received stream dropped:" << text; });
    }
    gst_object_unref(bin);
}

} // namespace

namespace GstReceiveBranch {

void connect(GstElement *webrtc, const GstBridgeRef &bridge)
{
    gstConnectBridge(webrtc, "pad-added", G_CALLBACK(onPadAdded), bridge);
}

} // namespace GstReceiveBranch
