#include "services/tickets/ticket_comments_response.h"

#include "services/tickets/ticket_json.h"

TicketCommentsResponse TicketCommentsResponse::fromJson(const nlohmann::ordered_json &json)
{
    TicketJson::requireObject(json, "the comments");
    TicketCommentsResponse response;
    for (const auto &comment : TicketJson::requiredList(json, "comments"))
        response.comments.append(TicketComment::fromJson(comment));
    for (const auto &attachment : TicketJson::requiredList(json, "attachments"))
        response.attachments.append(TicketAttachment::fromJson(attachment));
    if (const auto *translation = TicketJson::present(json, "ticket_translation"))
        response.ticketTranslation = TicketTranslation::fromJson(*translation);
    TicketJson::text(json, "user_language");
    return response;
}
