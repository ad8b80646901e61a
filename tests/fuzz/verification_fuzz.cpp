// The verification record: stages, the member's stored data and the registration's
// acceptances. A refusal is std::runtime_error; anything else escaping is a fault.
#include "fuzz_input.h"

#include "services/verification/verifizierung_record.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    try {
        VerifizierungRecord::read(*answer);
    } catch (const std::runtime_error &) {
    }
    return 0;
}
