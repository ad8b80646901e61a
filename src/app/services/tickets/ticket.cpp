#include "services/tickets/ticket.h"

#include "services/tickets/ticket_json.h"

Ticket Ticket::fromJson(const nlohmann::ordered_json &json)
{
    TicketJson::requireObject(json, "a ticket");
    Ticket ticket;
    ticket.id = TicketJson::wholeNumberOr(json, "id", 0);
    // Read for their types only: the app has no use for them.
    TicketJson::text(json, "mitgliedernummer");
    TicketJson::wholeNumber(json, "category_id");
    TicketJson::text(json, "category_icon");
    TicketJson::text(json, "category_color");
    ticket.subject = TicketJson::textOr(json, "subject");
    ticket.message = TicketJson::textOr(json, "message");
    ticket.status = TicketJson::textOr(json, "status", QStringLiteral("open"));
    ticket.priority = TicketJson::textOr(json, "priority", QStringLiteral("medium"));
    ticket.categoryName = TicketJson::text(json, "category_name");
    ticket.adminName = TicketJson::text(json, "admin_name");
    ticket.createdAt = TicketJson::dateTimeOrNow(json, "created_at");
    ticket.updatedAt = TicketJson::dateTime(json, "updated_at");
    ticket.closedAt = TicketJson::dateTime(json, "closed_at");
    ticket.originalSubject = TicketJson::text(json, "original_subject");
    ticket.subjectIsTranslated = TicketJson::isTrue(json, "subject_is_translated");
    return ticket;
}
