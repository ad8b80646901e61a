#include "gst_peer_signals.h"

#include <gst/webrtc/webrtc.h>

namespace {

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
    gstToConnection(gstBridgeOf(data), [mline, text](GstPeerConnection *connection) {
        GstPeerConnection::Bridge::deliverCandidate(connection, int(mline), text);
    });
}

void onConnectionState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const PeerConnectionState state = peerState(enumProperty(webrtc, "connection-state"));
    gstToConnection(gstBridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->connectionStateChanged(state);
    });
}

void onIceConnectionState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const IceConnectionState state = iceState(enumProperty(webrtc, "ice-connection-state"));
    gstToConnection(gstBridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->iceConnectionStateChanged(state);
    });
}

void onGatheringState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const IceGatheringState state = gatheringState(enumProperty(webrtc, "ice-gathering-state"));
    gstToConnection(gstBridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->iceGatheringStateChanged(state);
    });
}

void onSignalingState(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const SignalingState state = signalingState(enumProperty(webrtc, "signaling-state"));
    gstToConnection(gstBridgeOf(data), [state](GstPeerConnection *connection) {
        Q_EMIT connection->signalingStateChanged(state);
    });
}

} // namespace

namespace GstPeerSignals {

void connect(GstElement *webrtc, const GstBridgeRef &bridge)
{
    gstConnectBridge(webrtc, "on-ice-candidate", G_CALLBACK(onIceCandidate), bridge);
    gstConnectBridge(webrtc, "notify::connection-state", G_CALLBACK(onConnectionState), bridge);
    gstConnectBridge(webrtc, "notify::ice-connection-state", G_CALLBACK(onIceConnectionState),
                     bridge);
    gstConnectBridge(webrtc, "notify::ice-gathering-state", G_CALLBACK(onGatheringState), bridge);
    gstConnectBridge(webrtc, "notify::signaling-state", G_CALLBACK(onSignalingState), bridge);
}

} // namespace GstPeerSignals
