#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The member signed in on another device ("new_device_login"); it only raises a notice.
struct NewDeviceLoginEvent
{
    QString deviceName = QStringLiteral("Unbekanntes Gerät"); // "device_name"
    QString ipAddress = QStringLiteral("Unbekannt");          // "ip_address"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static NewDeviceLoginEvent fromJson(const nlohmann::ordered_json &frame);
};
