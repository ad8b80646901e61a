// The relay servers' credentials answer of calls. A refusal is std::runtime_error; anything else
// escaping is a fault.
#include "fuzz_input.h"

#include "services/calls/relay_servers_answer.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    try {
        RelayServersAnswer::cacheLifetimeSeconds(RelayServersAnswer::read(*answer).ttl);
    } catch (const std::runtime_error &) {
    }
    return 0;
}
