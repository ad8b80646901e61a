#pragma once

#include "services/tickets/ticket.h"

#include <QList>

// The answer of the ticket list: the member's tickets in the server's order.
struct TicketListResponse
{
    QList<Ticket> tickets;

    // Requires "tickets" (a list of ticket objects) and "total" (a whole number, not kept);
    // throws a NetworkError of the format kind otherwise.
    static TicketListResponse fromJson(const nlohmann::ordered_json &json);
};
