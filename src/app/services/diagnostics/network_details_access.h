#pragma once

#include "services/diagnostics/wifi_details.h"

#include <QCoroTask>

// How the security events and the network-security banner reach the Wi-Fi details. The real
// one is NetworkDetailsService; tests put a fake in place. Never throws: details that cannot be
// read are answered empty.
class NetworkDetailsAccess
{
public:
    virtual ~NetworkDetailsAccess() = default;

    // Whether the Wi-Fi details may be read.
    virtual QCoro::Task<bool> hasSsidAccess() = 0;
    // Asks for access where the platform requires it; the details read afterwards.
    virtual QCoro::Task<WifiDetails> requestSsidAccess() = 0;
    // The details when access is granted, else empty details marked as denied.
    virtual QCoro::Task<WifiDetails> collectIfGranted() = 0;

    // The stand-in put in place (Swappable), else NetworkDetailsService.
    static NetworkDetailsAccess &instance();
};
