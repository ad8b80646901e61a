// The profile dialog's and dashboard's account answers: the profile's fee and account facts,
// the member's devices and sessions.
#include "fuzz_input.h"

#include "services/api/beitrag_status.h"
#include "services/api/member_device.h"
#include "services/api/member_session.h"
#include "services/api/profile_account.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    BeitragStatus::fromProfile(*answer, 2025);
    ProfileAccount::fromAnswer(*answer);
    MemberDevice::listFrom(*answer);
    for (const MemberSession &session : MemberSession::listFrom(*answer))
        session.displayName();
    return 0;
}
