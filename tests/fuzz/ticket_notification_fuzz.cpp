// The ticket-notification poll's answer.
#include "fuzz_input.h"

#include "services/session/ticket_notification_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const auto answer = fuzzJson(data, size)) {
        TicketNotificationAnswer::read(*answer);
        TicketNotificationAnswer::noticeIdFor(&*answer);
    }
    return 0;
}
