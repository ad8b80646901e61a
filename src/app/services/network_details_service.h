#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

// The name (SSID) and access-point address (BSSID) of the Wi-Fi network in use, for the
// security events and the network-security banner. On the desktop no permission guards them,
// so access always counts as granted; what the platform cannot tell is left out.
class NetworkDetailsService
{
public:
    // The answer of a read. Named after what it holds; the platform reader behind it is the
    // facility ::NetworkDetails.
    struct NetworkDetails
    {
        std::optional<QString> ssid;
        std::optional<QString> bssid;
        // The details were not read because the user has not granted access; never on the
        // desktop.
        bool ssidDenied = false;
    };

    static NetworkDetailsService &instance();

    // Always true on the desktop.
    QCoro::Task<bool> hasSsidAccess();
    // Nothing to ask on the desktop: reads the details at once.
    QCoro::Task<NetworkDetails> requestSsidAccess();
    // The details when access is granted, else none with `ssidDenied`.
    QCoro::Task<NetworkDetails> collectIfGranted();

private:
    NetworkDetailsService() = default;
    QCoro::Task<NetworkDetails> read();
};
