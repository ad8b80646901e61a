#include "services/tickets/ticket_comment.h"

#include "services/tickets/ticket_json.h"

TicketComment TicketComment::fromJson(const nlohmann::ordered_json &json)
{
    TicketJson::requireObject(json, "a comment");
    TicketComment comment;
    comment.id = TicketJson::wholeNumberOr(json, "id", 0);
    TicketJson::wholeNumber(json, "ticket_id");
    TicketJson::text(json, "user_nummer");
    TicketJson::text(json, "user_mitgliedernummer");
    comment.userName = TicketJson::textOr(json, "user_name");
    comment.userRole = TicketJson::textOr(json, "user_role");
    comment.comment = TicketJson::textOr(json, "comment");
    comment.createdAt = TicketJson::dateTimeOrNow(json, "created_at");
    comment.originalComment = TicketJson::text(json, "original_comment");
    comment.isTranslated = TicketJson::isTrue(json, "is_translated");
    return comment;
}
