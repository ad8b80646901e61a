#pragma once

#include "gst_peer_bridge.h"

// webrtcbin's notices of candidates and states, turned into the connection's signals on the GUI
// thread.
namespace GstPeerSignals {

void connect(GstElement *webrtc, const GstBridgeRef &bridge);

} // namespace GstPeerSignals
