#pragma once

#include "services/tickets/ticket_attachment.h"
#include "services/tickets/ticket_comment.h"
#include "services/tickets/ticket_translation.h"

#include <QList>

#include <optional>

// The answer of a ticket's comments: the conversation, the attachments and the translation
// of the ticket itself, each in the server's order.
struct TicketCommentsResponse
{
    QList<TicketComment> comments;
    QList<TicketAttachment> attachments;
    std::optional<TicketTranslation> ticketTranslation;

    // Requires "comments" and "attachments" (lists); "ticket_translation" may be absent or
    // null. Throws a NetworkError of the format kind otherwise.
    static TicketCommentsResponse fromJson(const nlohmann::ordered_json &json);
};
