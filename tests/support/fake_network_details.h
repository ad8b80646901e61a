#pragma once

#include "services/platform/network_details.h"

// Network details the test sets, or a failure.
class FakeNetworkDetails : public NetworkDetails
{
public:
    QCoro::Task<QStringList> interfaceNames() override;
    QCoro::Task<std::optional<QString>> wifiName() override;
    QCoro::Task<std::optional<QString>> wifiBssid() override;

    QStringList interfaces{QStringLiteral("enp0s31f6")};
    std::optional<QString> ssid;
    std::optional<QString> bssid;
    bool fail = false;
};
