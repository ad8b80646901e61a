#include "services/chat/call_rejected_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

CallRejectedEvent CallRejectedEvent::fromJson(const nlohmann::ordered_json &frame)
{
    CallRejectedEvent event;
    event.conversationId = Fields::integer(frame, "conversation_id");
    Fields::checkText(frame, "rejected_by");
    event.reason = Fields::text(frame, "reason", QStringLiteral("rejected"));
    return event;
}
