#pragma once

#include "services/diagnostics/network_details_access.h"
#include "services/diagnostics/wifi_details.h"

#include <QCoroTask>

// The name (SSID) and access-point address (BSSID) of the Wi-Fi network in use, for the
// security events and the network-security banner. On the desktop no permission guards them,
// so access always counts as granted and `ssidDenied` is never set; what the platform cannot tell
// is left out. The security events and the banner reach it through NetworkDetailsAccess.
class NetworkDetailsService : public NetworkDetailsAccess
{
public:
    static NetworkDetailsService &instance();

    // Always true on the desktop.
    QCoro::Task<bool> hasSsidAccess() override;
    // Nothing to ask on the desktop: reads the details at once.
    QCoro::Task<WifiDetails> requestSsidAccess() override;
    // The details when access is granted, else none with `ssidDenied`.
    QCoro::Task<WifiDetails> collectIfGranted() override;

private:
    NetworkDetailsService() = default;
    QCoro::Task<WifiDetails> read();
};
