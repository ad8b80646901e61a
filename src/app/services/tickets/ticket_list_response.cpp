#include "services/tickets/ticket_list_response.h"

#include "services/net/network_error.h"
#include "services/tickets/ticket_json.h"

TicketListResponse TicketListResponse::fromJson(const nlohmann::ordered_json &json)
{
    TicketJson::requireObject(json, "the ticket list");
    TicketListResponse response;
    for (const auto &ticket : TicketJson::requiredList(json, "tickets"))
        response.tickets.append(Ticket::fromJson(ticket));
    if (!TicketJson::wholeNumber(json, "total"))
        throw NetworkError::format(QStringLiteral("\"total\" is missing"));
    return response;
}
