#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

// The platform's reader for details of the network the machine is on.
class NetworkDetails
{
public:
    static constexpr const char *kindName = "network details";
    virtual ~NetworkDetails() = default;

    // Names of the machine's network interfaces in the platform's default listing, which
    // leaves out loopback interfaces and those that carry only link-local addresses.
    virtual QCoro::Task<QStringList> interfaceNames() = 0;
    // The name (SSID) of the Wi-Fi network in use; nothing when the machine is not on Wi-Fi.
    // Fails when the platform cannot tell.
    virtual QCoro::Task<std::optional<QString>> wifiName() = 0;
    // The hardware address (BSSID) of the Wi-Fi access point in use, as the platform writes
    // it; nothing when the machine is not on Wi-Fi. Fails when the platform cannot tell.
    virtual QCoro::Task<std::optional<QString>> wifiBssid() = 0;
};
