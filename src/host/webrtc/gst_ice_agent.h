#pragma once

#include "services/platform/peer_connection_configuration.h"

#include <gst/gst.h>

// webrtcbin's ICE side: the relay and STUN servers and the addresses it gathers on, and the
// release of its relay allocations.
namespace GstIceAgent {

// Sets the configuration's policies and servers on webrtcbin (GUI thread, before it runs).
void configure(GstElement *webrtc, const PeerConnectionConfiguration &configuration);
// Releases the relay allocations before the pipeline stops: webrtcbin 1.22 frees its ICE agent
// with the TURN refreshes still running, so the relay would keep the allocation until it
// expires. Runs on the worker; waits at most two seconds for the agent.
void close(GstElement *webrtc);

} // namespace GstIceAgent
