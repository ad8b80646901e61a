#include "services/chat/reaction_update_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

ReactionUpdateEvent ReactionUpdateEvent::fromJson(const nlohmann::ordered_json &frame)
{
    ReactionUpdateEvent event;
    std::optional<QString> reaction = Fields::anyAsText(frame, "reaction");
    if (reaction && !reaction->isEmpty())
        event.reaction = std::move(reaction);
    event.conversationId = Fields::integer(frame, "conversation_id");
    event.messageId = Fields::integer(frame, "message_id");
    return event;
}
