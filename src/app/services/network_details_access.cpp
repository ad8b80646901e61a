#include "services/network_details_access.h"

NetworkDetailsAccess &NetworkDetailsAccess::instance()
{
    static NetworkDetailsAccess access;
    return access;
}

NetworkDetailsAccess::NetworkDetailsAccess()
{
    reset();
}

void NetworkDetailsAccess::reset()
{
    hasSsidAccess = []() -> QCoro::Task<bool> { co_return true; };
    requestSsidAccess = []() -> QCoro::Task<WifiDetails> { co_return WifiDetails{}; };
    collectIfGranted = []() -> QCoro::Task<WifiDetails> { co_return WifiDetails{}; };
}
