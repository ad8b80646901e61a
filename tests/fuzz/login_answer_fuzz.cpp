// The sign-in's answers: the login request's and the board approval's.
#include "fuzz_input.h"

#include "services/api/login_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (const auto answer = fuzzJson(data, size))
        LoginAnswer::read(*answer);
    return 0;
}
