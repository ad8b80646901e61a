#include "gst_peer_bridge.h"

#include "gst_runtime.h"

GstPeerConnection::Bridge::~Bridge()
{
    if (m_echoProbe)
        gst_object_unref(m_echoProbe);
}

GstElement *GstPeerConnection::Bridge::takeEchoProbe()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_echoProbe, nullptr);
}

void GstPeerConnection::Bridge::setEchoProbe(GstElement *probe)
{
    const std::lock_guard lock(m_mutex);
    if (m_echoProbe)
        gst_object_unref(m_echoProbe);
    m_echoProbe = probe;
}

void GstPeerConnection::Bridge::setReceivedKind(quint32 ssrc, const QString &kind)
{
    const std::lock_guard lock(m_mutex);
    m_receivedKinds.insert(ssrc, kind);
}

QString GstPeerConnection::Bridge::receivedKind(quint32 ssrc) const
{
    const std::lock_guard lock(m_mutex);
    return m_receivedKinds.value(ssrc);
}

void gstToConnection(const GstBridgeRef &bridge, std::function<void(GstPeerConnection *)> step)
{
    GstRuntime::onGui([bridge, step] {
        if (GstPeerConnection *connection = bridge->target)
            step(connection);
    });
}

void gstConnectBridge(GstElement *webrtc, const char *signal, GCallback callback,
                      const GstBridgeRef &bridge)
{
    g_signal_connect_data(
        webrtc, signal, callback, new GstBridgeRef(bridge),
        [](gpointer data, GClosure *) { delete static_cast<GstBridgeRef *>(data); },
        GConnectFlags(0));
}

const GstBridgeRef &gstBridgeOf(gpointer data)
{
    return *static_cast<GstBridgeRef *>(data);
}
