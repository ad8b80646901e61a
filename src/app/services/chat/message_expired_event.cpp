#include "services/chat/message_expired_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

MessageExpiredEvent MessageExpiredEvent::fromJson(const nlohmann::ordered_json &frame)
{
    MessageExpiredEvent event;
    event.conversationId = Fields::integer(frame, "conversation_id");
    event.messageIds = Fields::integerList(frame, "message_ids");
    Fields::checkText(frame, "timestamp");
    return event;
}
