// The changelog endpoint's answer.
#include "fuzz_input.h"

#include "services/updates/changelog_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const auto answer = fuzzJson(data, size))
        ChangelogAnswer::read(*answer);
    return 0;
}
