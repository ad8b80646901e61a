#include "services/tickets/ticket_translation.h"

#include "services/tickets/ticket_json.h"

TicketTranslation TicketTranslation::fromJson(const nlohmann::ordered_json &json)
{
    TicketJson::requireObject(json, "the ticket translation");
    TicketTranslation translation;
    translation.subject = TicketJson::textOr(json, "subject");
    translation.originalSubject = TicketJson::text(json, "original_subject");
    translation.subjectIsTranslated = TicketJson::isTrue(json, "subject_is_translated");
    translation.message = TicketJson::textOr(json, "message");
    translation.originalMessage = TicketJson::text(json, "original_message");
    translation.messageIsTranslated = TicketJson::isTrue(json, "message_is_translated");
    return translation;
}
