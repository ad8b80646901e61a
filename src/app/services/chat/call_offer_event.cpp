#include "services/chat/call_offer_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

CallOfferEvent CallOfferEvent::fromJson(const nlohmann::ordered_json &frame)
{
    CallOfferEvent event;
    event.conversationId = Fields::integer(frame, "conversation_id");
    event.callerId = Fields::anyAsText(frame, "caller_id").value_or(QString());
    event.callerName = Fields::text(frame, "caller_name");
    event.sdp = Fields::text(frame, "sdp");
    event.sdpType = Fields::text(frame, "sdp_type", QStringLiteral("offer"));
    return event;
}
