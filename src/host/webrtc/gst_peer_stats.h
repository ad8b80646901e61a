#pragma once

#include "gst_peer_bridge.h"

#include "services/platform/stats_report.h"

#include <QList>

// A peer connection's statistics in the web platform's form, from webrtcbin's reply and what the
// connection counts itself.
namespace GstPeerStats {

// Counts what the transports receive from the other side (into the bridge), from now on; the
// transports that exist by now are counted once each.
void countReceived(GstElement *webrtc, const GstBridgeRef &bridge);

// The reports of a get-stats reply: values under the web platform's names, each RTP stream
// with its own kind, the candidates with their true ends, the transport with what it received.
QList<StatsReport> reports(const GstStructure *reply, const GstPeerConnection::Bridge &bridge);

} // namespace GstPeerStats
