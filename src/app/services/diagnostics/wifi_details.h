#pragma once

#include <QString>

#include <optional>

// The current Wi-Fi network as far as it could be read.
struct WifiDetails
{
    std::optional<QString> ssid;
    std::optional<QString> bssid;
    // The details were not read because the user has not granted access.
    bool ssidDenied = false;
};
