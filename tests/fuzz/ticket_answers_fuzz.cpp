// The ticket list's and a ticket's comments' answers. A reader refuses what it cannot read
// with NetworkError; anything else escaping is a fault.
#include "fuzz_input.h"

#include "services/net/network_error.h"
#include "services/tickets/ticket_comments_response.h"
#include "services/tickets/ticket_list_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    try {
        TicketListResponse::fromJson(*answer);
    } catch (const NetworkError &) {
    }
    try {
        TicketCommentsResponse::fromJson(*answer);
    } catch (const NetworkError &) {
    }
    return 0;
}
