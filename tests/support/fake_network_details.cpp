#include "support/fake_network_details.h"

#include <stdexcept>

QCoro::Task<QStringList> FakeNetworkDetails::interfaceNames()
{
    if (fail)
        throw std::runtime_error("interfaces unavailable");
    co_return interfaces;
}

QCoro::Task<std::optional<QString>> FakeNetworkDetails::wifiName()
{
    if (fail)
        throw std::runtime_error("Wi-Fi details unavailable");
    co_return ssid;
}

QCoro::Task<std::optional<QString>> FakeNetworkDetails::wifiBssid()
{
    if (fail)
        throw std::runtime_error("Wi-Fi details unavailable");
    co_return bssid;
}
