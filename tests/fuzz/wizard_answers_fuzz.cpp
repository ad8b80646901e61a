// The membership application's status answer. A refusal is std::runtime_error; anything else
// escaping is a fault.
#include "fuzz_input.h"

#include "services/wizard/wizard_answers.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    try {
        WizardAnswers::statusProbe(*answer);
    } catch (const std::runtime_error &) {
    }
    return 0;
}
