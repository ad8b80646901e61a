#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// News about one of the member's support tickets ("ticket_notification"); it only raises a notice.
struct TicketNotificationEvent
{
    qint64 ticketId = 0;                             // "ticket_id"
    QString title = QStringLiteral("Ticket Update"); // "title"
    QString message;                                 // "message"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static TicketNotificationEvent fromJson(const nlohmann::ordered_json &frame);
};
