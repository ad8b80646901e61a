#pragma once

#include "services/net/json_exchange.h"
#include "services/platform/device_info.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// The installation's identity on the server. The first start registers the device and keeps
// the issued key in the secure key store; later starts ask the server whether the key is still
// valid and register anew when it was revoked. The REST client and the other clients send the
// key as "X-Device-Key".
class DeviceKeyService
{
public:
    static DeviceKeyService &instance();

    // True when the device is registered, its key is valid, or the validation exchange failed
    // (the key is then assumed valid). Never fails.
    QCoro::Task<bool> initialize();
    // Sends the battery, connection and VPN data to the server (at most 5 s); does nothing
    // without a key. Never fails.
    QCoro::Task<> updateExtendedData();

    std::optional<QString> deviceKey() const { return m_deviceKey; }
    std::optional<QString> deviceId() const { return m_deviceId; }
    QString appVersion() const { return m_appVersion; }

    // The device information as sent on registration ("device_name", "platform",
    // "device_type", "os_version").
    static nlohmann::ordered_json deviceInfoMap(const DeviceInfo &info);
    // "MAC_" + the first 32 hexadecimal digits of the SHA-256 digest of
    // "computer name|system GUID (or host name)|model".
    static QString deviceIdFor(const DeviceInfo &info);
    // Interface names that mark a VPN.
    static bool isVpnInterface(const QString &name);

    // What the server's answers mean. A registration counts with status 200 and "success"; a
    // validation with status 200 and "success" keeps the key, 403 revokes it (the device
    // registers anew), a server failure (5xx, 429) leaves it assumed valid, and anything else
    // refuses it.
    enum class Validation { Valid, Revoked, Unanswered, Refused };
    static bool registrationAccepted(const JsonExchange::Answer &answer);
    static Validation validationVerdict(const JsonExchange::Answer &answer);

    static constexpr int batteryAttempts = 3;
    static constexpr std::chrono::milliseconds batteryReadLimit{3000};
    static constexpr std::chrono::milliseconds batteryPause{500};
    static constexpr std::chrono::milliseconds extendedDataLimit{5000};
    // Registration and validation: the start-up step goes on after its budget, but a device
    // check that never ends would leave the member's tokens unloaded for the whole run.
    static constexpr std::chrono::milliseconds exchangeLimit{15000};

    // Test seams: a fresh service (new client for the current trust settings, nothing
    // loaded), shorter battery waits, a key without registration.
    static void resetForTests();
    void setBatteryTimingForTests(std::chrono::milliseconds readLimit,
                                  std::chrono::milliseconds pause);
    void setDeviceKeyForTests(std::optional<QString> key) { m_deviceKey = std::move(key); }
    void setExchangeLimitForTests(std::chrono::milliseconds limit) { m_exchangeLimit = limit; }

private:
    DeviceKeyService();

    QCoro::Task<bool> registerDevice();
    QCoro::Task<bool> validateDeviceKey();
    QCoro::Task<> clearDeviceKey();
    QCoro::Task<> ensureVersion();
    QCoro::Task<std::optional<DeviceInfo>> readDeviceInfo();
    QCoro::Task<nlohmann::ordered_json> getDeviceInfo();
    QCoro::Task<QString> generateDeviceId();
    QCoro::Task<nlohmann::ordered_json> collectExtendedDeviceData();
    QCoro::Task<std::optional<int>> readBatteryLevel(int attempt);

    std::shared_ptr<HttpClient> m_client;
    std::optional<QString> m_deviceKey;
    std::optional<QString> m_deviceId;
    QString m_appVersion = QStringLiteral("unknown");
    std::optional<DeviceInfo> m_deviceInfo;
    std::chrono::milliseconds m_batteryReadLimit = batteryReadLimit;
    std::chrono::milliseconds m_batteryPause = batteryPause;
    std::chrono::milliseconds m_exchangeLimit = exchangeLimit;
};
