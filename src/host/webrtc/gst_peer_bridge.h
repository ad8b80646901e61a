#pragma once

#include "gst_peer_connection.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// What a peer connection shares with webrtcbin's signal handlers and pad probes, which run on
// GStreamer's threads; it outlives the connection for as long as webrtcbin may still call.
struct GstPeerConnection::Bridge
{
    ~Bridge();

    // Read and written on the GUI thread only: the connection while it is open.
    QPointer<GstPeerConnection> target;

    // The capture's echo probe, for the first received sound (taken on a streaming thread).
    GstElement *takeEchoProbe();
    void setEchoProbe(GstElement *probe);

    // Everything the transports received from the other side (media, control reports, the
    // encryption handshake), counted on the streaming threads.
    std::atomic<qint64> packetsReceived{0};
    std::atomic<qint64> bytesReceived{0};

    // The kind ("audio", "video") of each stream the other side sends, by its SSRC, as the
    // received stream's own description names it.
    void setReceivedKind(quint32 ssrc, const QString &kind);
    QString receivedKind(quint32 ssrc) const;

    // On the GUI thread.
    static void deliverCandidate(GstPeerConnection *connection, int mline, const QString &text)
    {
        connection->localCandidate(mline, text);
    }
    static void deliverTrack(GstPeerConnection *connection, std::shared_ptr<GstRemoteTrack> track)
    {
        connection->remoteTrack(std::move(track));
    }

private:
    mutable std::mutex m_mutex;
    GstElement *m_echoProbe = nullptr;
    QHash<quint32, QString> m_receivedKinds;
};

using GstBridgeRef = std::shared_ptr<GstPeerConnection::Bridge>;

// Runs the step on the GUI thread while the connection is open.
void gstToConnection(const GstBridgeRef &bridge, std::function<void(GstPeerConnection *)> step);
// Connects a signal of webrtcbin to a handler that gets the bridge as its data.
void gstConnectBridge(GstElement *webrtc, const char *signal, GCallback callback,
                      const GstBridgeRef &bridge);
// The bridge a handler connected with gstConnectBridge gets.
const GstBridgeRef &gstBridgeOf(gpointer data);
