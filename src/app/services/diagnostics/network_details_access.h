#pragma once

#include "services/diagnostics/wifi_details.h"

#include <QCoroTask>

#include <functional>

// How the security events and the network-security banner reach the Wi-Fi details: the three
// operations of the network-details reader (NetworkDetailsService), as hooks that tests may
// replace.
class NetworkDetailsAccess
{
public:
    static NetworkDetailsAccess &instance();

    // Whether the Wi-Fi details may be read.
    std::function<QCoro::Task<bool>()> hasSsidAccess;
    // Asks for access where the platform requires it; the details read afterwards.
    std::function<QCoro::Task<WifiDetails>()> requestSsidAccess;
    // The details when access is granted, else empty details marked as denied.
    std::function<QCoro::Task<WifiDetails>()> collectIfGranted;

    // Back to the hooks of NetworkDetailsService.
    void reset();

private:
    NetworkDetailsAccess();
};
