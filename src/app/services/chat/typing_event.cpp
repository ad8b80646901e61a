#include "services/chat/typing_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

TypingEvent TypingEvent::fromJson(const nlohmann::ordered_json &frame)
{
    TypingEvent event;
    event.userName = Fields::text(frame, "user_name");
    event.isAdmin = Fields::flag(frame, "is_admin");
    return event;
}
