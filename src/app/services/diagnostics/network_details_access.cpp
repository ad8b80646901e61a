#include "services/diagnostics/network_details_access.h"

#include "services/diagnostics/network_details_service.h"
#include "utils/swappable.h"

NetworkDetailsAccess &NetworkDetailsAccess::instance()
{
    NetworkDetailsAccess *standIn = Swappable::standIn<NetworkDetailsAccess>();
    return standIn ? *standIn : NetworkDetailsService::instance();
}
