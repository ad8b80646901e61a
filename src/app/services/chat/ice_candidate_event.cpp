#include "services/chat/ice_candidate_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

IceCandidateEvent IceCandidateEvent::fromJson(const nlohmann::ordered_json &frame)
{
    IceCandidateEvent event;
    event.conversationId = Fields::integer(frame, "conversation_id");
    event.candidate = Fields::text(frame, "candidate");
    event.sdpMid = Fields::text(frame, "sdp_mid");
    event.sdpMLineIndex = int(Fields::integer(frame, "sdp_mline_index"));
    return event;
}
