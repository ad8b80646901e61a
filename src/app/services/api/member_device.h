#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One registered device of the member, as "my_devices" lists it. Numbers are kept as the
// server wrote them (shown without rounding); a flag counts only as the number 1 or true.
struct MemberDevice
{
    QString deviceName; // "device_name", else "Unbekannt"
    QString deviceType; // "device_type", else "unknown"
    QString appVersion; // "app_version", else ""
    QString osText;     // "os_version", else "platform", else ""
    std::optional<QString> batteryLevel;
    QString batteryState; // "battery_state", else ""
    QString connectionType;
    bool isVpn = false;
    std::optional<QString> diskFreeGb;
    std::optional<QString> diskTotalGb;
    QString smartStatus;
    bool diskEncrypted = false;
    bool firewallActive = false;
    bool isRooted = false;
    bool osUpToDate = false;
    QString lastActivity; // "last_validated", else "updated_at", else ""

    static MemberDevice fromJson(const nlohmann::ordered_json &object);
    // The list under "devices" of an answer; anything but a list gives an empty one, and
    // entries that are no objects are skipped.
    static QList<MemberDevice> listFrom(const nlohmann::ordered_json &answer);
    // Only the number 1 and true.
    static bool strictFlag(const nlohmann::ordered_json &object, const char *key);
};
