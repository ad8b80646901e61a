#pragma once

#include "services/wifi_details.h"

#include <QCoroTask>

#include <functional>

// How the security events and the network-security banner reach the Wi-Fi details: the three
// operations of the network-details reader, as replaceable hooks. Until a reader is connected they
// behave as the desktop does without one: access counts as granted (the desktop needs no
// permission) and the details are empty.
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

    // Back to the hooks without a reader.
    void reset();

private:
    NetworkDetailsAccess();
};
