// The member's appointments answer: the list and the count of open invitations. A refusal is
// std::runtime_error; anything else escaping is a fault.
#include "fuzz_input.h"

#include "services/appointments/termine_answer.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    TermineAnswer::isList(*answer);
    TermineAnswer::pendingCount(*answer);
    try {
        TermineAnswer::termine(*answer);
    } catch (const std::runtime_error &) {
    }
    return 0;
}
