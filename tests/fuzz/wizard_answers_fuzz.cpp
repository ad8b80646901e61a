// The membership application's answers: every reader of the registration endpoints. A refusal
// is std::runtime_error; anything else escaping is a fault.
#include "fuzz_input.h"

#include "services/wizard/wizard_answers.h"

#include <stdexcept>

namespace {

template <typename Read> void refusedOrRead(Read read)
{
    try {
        read();
    } catch (const std::runtime_error &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    const WizardAnswers::Json &json = *answer;
    refusedOrRead([&] { WizardAnswers::statusProbe(json); });
    refusedOrRead([&] { WizardAnswers::startResult(json); });
    refusedOrRead([&] { WizardAnswers::state(json); });
    refusedOrRead([&] { WizardAnswers::checkAgeResult(json); });
    refusedOrRead([&] { WizardAnswers::finalizeResult(json); });
    refusedOrRead([&] { WizardAnswers::uploadedFiles(json); });
    // The refusal readers never throw.
    WizardAnswers::failureCode(json);
    WizardAnswers::failureMessage(json);
    return 0;
}
