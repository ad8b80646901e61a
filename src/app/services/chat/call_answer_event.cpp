#include "services/chat/call_answer_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

CallAnswerEvent CallAnswerEvent::fromJson(const nlohmann::ordered_json &frame)
{
    CallAnswerEvent event;
    event.conversationId = Fields::integer(frame, "conversation_id");
    event.answererName = Fields::text(frame, "answerer_name");
    event.sdp = Fields::text(frame, "sdp");
    event.sdpType = Fields::text(frame, "sdp_type", QStringLiteral("answer"));
    return event;
}
