#include "services/chat/ticket_notification_event.h"

#include "services/chat/chat_frame_fields.h"

namespace Fields = ChatFrameFields;

TicketNotificationEvent TicketNotificationEvent::fromJson(const nlohmann::ordered_json &frame)
{
    TicketNotificationEvent event;
    event.ticketId = Fields::integer(frame, "ticket_id");
    event.title = Fields::text(frame, "title", event.title);
    event.message = Fields::text(frame, "message");
    Fields::checkText(frame, "type");
    Fields::checkText(frame, "timestamp");
    return event;
}
