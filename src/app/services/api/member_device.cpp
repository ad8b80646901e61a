#include "services/api/member_device.h"

#include "services/net/api_result.h"

namespace {

QString deviceText(const nlohmann::ordered_json &object, const char *key,
                   const QString &fallback = QString())
{
    return ApiResult::textOr(object, key, fallback);
}

std::optional<QString> deviceNumberText(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = ApiResult::member(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_float())
        // As the server wrote it: 12.50 stays "12.5" (no rounding), 64.0 stays "64.0".
        return QString::fromStdString(value->dump());
    return ApiResult::textValue(*value);
}

} // namespace

bool MemberDevice::strictFlag(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = ApiResult::member(object, key);
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number_integer() || value->is_number_unsigned())
        return value->get<qint64>() == 1;
    if (value->is_number_float())
        return value->get<double>() == 1.0;
    return false;
}

MemberDevice MemberDevice::fromJson(const nlohmann::ordered_json &object)
{
    MemberDevice device;
    device.deviceName = deviceText(object, "device_name", QStringLiteral("Unbekannt"));
    device.deviceType = deviceText(object, "device_type", QStringLiteral("unknown"));
    device.appVersion = deviceText(object, "app_version");
    device.osText = deviceText(object, "os_version", deviceText(object, "platform"));
    device.batteryLevel = deviceNumberText(object, "battery_level");
    device.batteryState = deviceText(object, "battery_state");
    device.connectionType = deviceText(object, "connection_type");
    device.isVpn = strictFlag(object, "is_vpn");
    device.diskFreeGb = deviceNumberText(object, "disk_free_gb");
    device.diskTotalGb = deviceNumberText(object, "disk_total_gb");
    device.smartStatus = deviceText(object, "smart_status");
    device.diskEncrypted = strictFlag(object, "disk_encrypted");
    device.firewallActive = strictFlag(object, "firewall_active");
    device.isRooted = strictFlag(object, "is_rooted");
    device.osUpToDate = strictFlag(object, "os_up_to_date");
    device.lastActivity = deviceText(object, "last_validated", deviceText(object, "updated_at"));
    return device;
}

QList<MemberDevice> MemberDevice::listFrom(const nlohmann::ordered_json &answer)
{
    QList<MemberDevice> devices;
    const auto *list = ApiResult::list(answer, "devices");
    if (!list)
        return devices;
    for (const auto &entry : *list)
        if (entry.is_object())
            devices.append(fromJson(entry));
    return devices;
}
