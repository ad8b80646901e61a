#include "services/chat/call_ended_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

CallEndedEvent CallEndedEvent::fromJson(const nlohmann::ordered_json &frame)
{
    CallEndedEvent event;
    event.conversationId = Fields::integer(frame, "conversation_id");
    Fields::checkText(frame, "ended_by");
    Fields::checkText(frame, "reason");
    return event;
}
