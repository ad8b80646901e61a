#include "services/diagnostics/network_details_access.h"

#include "services/diagnostics/network_details_service.h"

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
    hasSsidAccess = [] { return NetworkDetailsService::instance().hasSsidAccess(); };
    requestSsidAccess = [] { return NetworkDetailsService::instance().requestSsidAccess(); };
    collectIfGranted = [] { return NetworkDetailsService::instance().collectIfGranted(); };
}
