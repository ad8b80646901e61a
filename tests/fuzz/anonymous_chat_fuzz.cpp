// The anonymous support chat's answers: init, the message poll and a sent message. A refusal is
// std::runtime_error; anything else escaping is a fault.
#include "fuzz_input.h"

#include "services/chat/anonymous_chat_answer.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    AnonymousChatAnswer::succeeded(*answer);
    AnonymousChatAnswer::refusalReason(*answer);
    AnonymousChatAnswer::readMessageId(*answer);
    try {
        AnonymousChatAnswer::readSession(*answer);
    } catch (const std::runtime_error &) {
    }
    try {
        AnonymousChatAnswer::readMessages(*answer, 77);
    } catch (const std::runtime_error &) {
    }
    return 0;
}
