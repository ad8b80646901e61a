#pragma once

#include "gst_peer_bridge.h"

// What the other side sends: each stream webrtcbin announces gets its decoding and playback
// (sound to the default output, pictures to the remote track), built on the streaming thread
// that announced it; the track reaches the connection on the GUI thread.
namespace GstReceiveBranch {

void connect(GstElement *webrtc, const GstBridgeRef &bridge);

} // namespace GstReceiveBranch
