#pragma once

#include "services/calls/voice_call_service.h"

// The call engine's way out to the network: each signalling message the engine hands over
// becomes the chat socket frame of the same type, with exactly the fields that frame carries
// ("target_user_id" and any other key stay behind). It keeps no state and refers to no page,
// so it stays valid after the dashboard that installed it has closed.
class CallSignalingForwarder
{
public:
    static void forward(const VoiceCallService::SignalingMessage &message);
};
