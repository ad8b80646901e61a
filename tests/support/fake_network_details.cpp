#include "support/fake_network_details.h"

#include <stdexcept>

QCoro::Task<QStringList> FakeNetworkDetails::interfaceNames()
{
    if (fail)
        throw std::runtime_error("interfaces unavailable");
    const QStringList answer = interfaces;
    co_return answer;
}

QCoro::Task<std::optional<QString>> FakeNetworkDetails::wifiName()
{
    if (fail)
        throw std::runtime_error("Wi-Fi details unavailable");
    const std::optional<QString> answer = ssid;
    co_return answer;
}

QCoro::Task<std::optional<QString>> FakeNetworkDetails::wifiBssid()
{
    if (fail)
        throw std::runtime_error("Wi-Fi details unavailable");
    const std::optional<QString> answer = bssid;
    co_return answer;
}
