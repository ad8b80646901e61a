#include "services/core/device_key_service.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/api_result.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/platform/app_version.h"
#include "services/platform/battery.h"
#include "services/platform/connectivity.h"
#include "services/platform/device_information.h"
#include "services/platform/network_details.h"
#include "services/platform/platform_registry.h"
#include "utils/coro/pause_for.h"
#include "utils/coro/wait_at_most.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <QCryptographicHash>
#include <QUuid>

namespace {

const QString deviceTag = QStringLiteral("DEVICE");

void deviceLog(LogLevel level, const QString &message)
{
    LoggerService::instance().log(message, level, deviceTag);
}

std::string deviceUtf8(const QString &text)
{
    return text.toStdString();
}

QString deviceAnswerMessage(const nlohmann::ordered_json &answer)
{
    return ApiResult::text(answer, "message").value_or(QStringLiteral("Unknown error"));
}

QCoro::Task<int> deviceBatteryLevelRead()
{
    co_return co_await PlatformRegistry::instance().get<Battery>()->batteryLevel();
}

QCoro::Task<BatteryState> deviceBatteryStateRead()
{
    co_return co_await PlatformRegistry::instance().get<Battery>()->batteryState();
}

// A battery read that answers after its wait ran out is of no use any more.
void deviceIgnoreLate(std::exception_ptr)
{}

} // namespace

bool DeviceKeyService::registrationAccepted(const JsonExchange::Answer &answer)
{
    return answer.status == 200 && ApiResult::isSuccess(answer.json);
}

DeviceKeyService::Validation DeviceKeyService::validationVerdict(const JsonExchange::Answer &answer)
{
    if (answer.status == 200 && ApiResult::isSuccess(answer.json))
        return Validation::Valid;
    // The server could not answer the question; that says nothing about the key.
    if (answer.status >= 500 || answer.status == 429)
        return Validation::Unanswered;
    if (answer.status == 403)
        return Validation::Revoked;
    return Validation::Refused;
}

DeviceKeyService &DeviceKeyService::instance()
{
    static DeviceKeyService *service = new DeviceKeyService();
    static const bool held =
        ServiceHolder::enter(QStringLiteral("DeviceKeyService"), {QStringLiteral("LoggerService")},
                             &DeviceKeyService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

DeviceKeyService::DeviceKeyService()
    : m_client(HttpClientFactory::createPinnedHttpClient(
        {.connectionTimeout = std::chrono::seconds(15), .idleTimeout = std::chrono::seconds(15)}))
{}

void DeviceKeyService::resetForTests()
{
    DeviceKeyService &service = instance();
    service = DeviceKeyService();
}

void DeviceKeyService::setBatteryTimingForTests(std::chrono::milliseconds readLimit,
                                                std::chrono::milliseconds pause)
{
    m_batteryReadLimit = readLimit;
    m_batteryPause = pause;
}

QCoro::Task<bool> DeviceKeyService::initialize()
{
    bool loaded = false;
    try {
        m_deviceKey = co_await secureStorage.read(SecureKeys::deviceKey);
        m_deviceId = co_await secureStorage.read(SecureKeys::deviceId);
        loaded = true;
    } catch (...) {
        deviceLog(LogLevel::error, QStringLiteral("DeviceKeyService.initialize error: ")
                                       + exceptionText(std::current_exception()));
    }
    if (!loaded)
        co_return false;
    if (!m_deviceKey || !m_deviceId)
        co_return co_await registerDevice();
    co_return co_await validateDeviceKey();
}

QCoro::Task<bool> DeviceKeyService::registerDevice()
{
    const std::shared_ptr<HttpClient> client = m_client;
    const QUrl url = AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::deviceRegister);
    // The connection is set up while the device data is read.
    client->preconnect(url);
    try {
        co_await ensureVersion();
        m_deviceId = co_await generateDeviceId();
        const nlohmann::ordered_json info = co_await getDeviceInfo();
        const nlohmann::ordered_json extended = co_await collectExtendedDeviceData();

        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["device_id"] = deviceUtf8(*m_deviceId);
        body["device_name"] = info["device_name"];
        body["platform"] = info["platform"];
        body["app_version"] = deviceUtf8(m_appVersion);
        body["device_type"] = info["device_type"];
        body["os_version"] = info["os_version"];
        for (const auto &item : extended.items())
            body[item.key()] = item.value();

        const JsonExchange::Answer exchanged = co_await JsonExchange::post(
            *client, url, RequestProfiles::json().with(), std::move(body), m_exchangeLimit);
        const nlohmann::ordered_json &answer = JsonExchange::object(exchanged);
        if (registrationAccepted(exchanged)) {
            const ApiResult::Map *key = ApiResult::member(answer, "device_key");
            m_deviceKey =
                key && key->is_string()
                    ? std::optional<QString>(QString::fromStdString(key->get<std::string>()))
                    : std::nullopt;
            if (m_deviceKey)
                co_await secureStorage.write(SecureKeys::deviceKey, *m_deviceKey);
            else
                co_await secureStorage.remove(SecureKeys::deviceKey);
            co_await secureStorage.write(SecureKeys::deviceId, *m_deviceId);
            deviceLog(LogLevel::info, QStringLiteral("Device registered successfully"));
            co_return true;
        }
        deviceLog(LogLevel::warning,
                  QStringLiteral("Device registration failed: ") + deviceAnswerMessage(answer));
        co_return false;
    } catch (...) {
        deviceLog(LogLevel::error, QStringLiteral("Device registration error: ")
                                       + exceptionText(std::current_exception()));
    }
    co_return false;
}

QCoro::Task<bool> DeviceKeyService::validateDeviceKey()
{
    const std::shared_ptr<HttpClient> client = m_client;
    const QUrl url = AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::deviceValidate);
    // The connection is set up while the device data is read (the battery, the connectivity
    // and the interfaces take longer than the handshake).
    client->preconnect(url);
    try {
        co_await ensureVersion();
        const nlohmann::ordered_json info = co_await getDeviceInfo();
        const nlohmann::ordered_json extended = co_await collectExtendedDeviceData();

        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["device_key"] = deviceUtf8(m_deviceKey.value_or(QString()));
        body["app_version"] = deviceUtf8(m_appVersion);
        body["device_type"] = info["device_type"];
        body["os_version"] = info["os_version"];
        for (const auto &item : extended.items())
            body[item.key()] = item.value();

        const JsonExchange::Answer exchanged = co_await JsonExchange::post(
            *client, url, RequestProfiles::json().with(), std::move(body), m_exchangeLimit);
        const nlohmann::ordered_json &answer = JsonExchange::object(exchanged);
        switch (validationVerdict(exchanged)) {
        case Validation::Valid:
            co_return true;
        case Validation::Unanswered:
            deviceLog(LogLevel::info,
                      QStringLiteral("Device key validation error (assuming valid): the server "
                                     "answered ")
                          + QString::number(exchanged.status));
            co_return true;
        case Validation::Revoked:
            break; // registers anew, below
        case Validation::Refused:
            deviceLog(LogLevel::warning, QStringLiteral("Device key validation failed: ")
                                             + deviceAnswerMessage(answer));
            co_return false;
        }
    } catch (...) {
        deviceLog(LogLevel::info, QStringLiteral("Device key validation error (assuming valid): ")
                                      + exceptionText(std::current_exception()));
        co_return true;
    }
    deviceLog(LogLevel::warning, QStringLiteral("Device key revoked, re-registering..."));
    co_await clearDeviceKey();
    co_return co_await registerDevice();
}

QCoro::Task<> DeviceKeyService::clearDeviceKey()
{
    for (const QLatin1String key : {SecureKeys::deviceKey, SecureKeys::deviceId}) {
        try {
            co_await secureStorage.remove(key);
        } catch (...) {
            deviceLog(LogLevel::warning, QStringLiteral("SecureStorage delete failed: ")
                                             + exceptionText(std::current_exception()));
        }
    }
    m_deviceKey.reset();
    m_deviceId.reset();
}

QCoro::Task<> DeviceKeyService::ensureVersion()
{
    if (m_appVersion != QLatin1String("unknown"))
        co_return;
    m_appVersion = co_await PlatformRegistry::instance().get<AppVersion>()->version();
}

QCoro::Task<std::optional<DeviceInfo>> DeviceKeyService::readDeviceInfo()
{
    if (!m_deviceInfo)
        m_deviceInfo = co_await PlatformRegistry::instance().get<DeviceInformation>()->read();
    // A copy: QCoro moves from an lvalue handed to co_return, which would empty the member.
    const std::optional<DeviceInfo> info = m_deviceInfo;
    co_return info;
}

nlohmann::ordered_json DeviceKeyService::deviceInfoMap(const DeviceInfo &info)
{
    const QString prefix = QString::fromLatin1(PlatformIdentity::devicePlatformPrefix);
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["device_name"] = deviceUtf8(info.computerName);
    map["platform"] = deviceUtf8(prefix + info.osRelease);
    map["device_type"] = PlatformIdentity::deviceType;
    map["os_version"] = deviceUtf8(prefix + QString::number(info.majorVersion) + QLatin1Char('.')
                                   + QString::number(info.minorVersion) + QLatin1Char('.')
                                   + QString::number(info.patchVersion) + QStringLiteral(" (")
                                   + info.model + QLatin1Char(')'));
    return map;
}

QCoro::Task<nlohmann::ordered_json> DeviceKeyService::getDeviceInfo()
{
    const std::optional<DeviceInfo> info = co_await readDeviceInfo();
    co_return deviceInfoMap(*info);
}

QString DeviceKeyService::deviceIdFor(const DeviceInfo &info)
{
    const QString guid = info.systemGuid.isEmpty() ? info.computerName : info.systemGuid;
    const QString source =
        info.computerName + QLatin1Char('|') + guid + QLatin1Char('|') + info.model;
    const QByteArray digest =
        QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(PlatformIdentity::deviceIdPrefix)
           + QString::fromLatin1(digest.left(32));
}

QCoro::Task<QString> DeviceKeyService::generateDeviceId()
{
    std::optional<DeviceInfo> info;
    try {
        info = co_await readDeviceInfo();
    } catch (...) {
        info.reset();
    }
    if (info)
        co_return deviceIdFor(*info);
    const QString random = QUuid::createUuid().toString(QUuid::Id128);
    co_return QString::fromLatin1(PlatformIdentity::deviceIdPrefix) + random.left(32);
}

bool DeviceKeyService::isVpnInterface(const QString &name)
{
    static const QStringList prefixes = {QStringLiteral("utun"), QStringLiteral("tun"),
                                         QStringLiteral("tap"),  QStringLiteral("ppp"),
                                         QStringLiteral("wg"),   QStringLiteral("ipsec"),
                                         QStringLiteral("vpn")};
    const QString lower = name.toLower();
    for (const QString &prefix : prefixes) {
        if (lower.startsWith(prefix))
            return true;
    }
    return false;
}

QCoro::Task<std::optional<int>> DeviceKeyService::readBatteryLevel(int attempt)
{
    const WaitOutcome<int> outcome =
        co_await waitAtMost<int>(deviceBatteryLevelRead, m_batteryReadLimit, deviceIgnoreLate);
    if (outcome.status == WaitStatus::Done)
        co_return outcome.value;
    const QString failure = outcome.status == WaitStatus::TimedOut
                                ? QStringLiteral("no answer within ")
                                      + QString::number(m_batteryReadLimit.count())
                                      + QStringLiteral(" ms")
                                : exceptionText(outcome.error);
    deviceLog(LogLevel::warning, QStringLiteral("Battery attempt ") + QString::number(attempt)
                                     + QStringLiteral(" failed: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<nlohmann::ordered_json> DeviceKeyService::collectExtendedDeviceData()
{
    nlohmann::ordered_json data = nlohmann::ordered_json::object();

    for (int attempt = 1; attempt <= batteryAttempts; ++attempt) {
        const std::optional<int> level = co_await readBatteryLevel(attempt);
        if (level) {
            deviceLog(LogLevel::debug, QStringLiteral("Battery attempt ") + QString::number(attempt)
                                           + QStringLiteral(": level=") + QString::number(*level));
            if (*level >= 0) {
                data["battery_level"] = *level;
                const WaitOutcome<BatteryState> state = co_await waitAtMost<BatteryState>(
                    deviceBatteryStateRead, m_batteryReadLimit, deviceIgnoreLate);
                if (state.status == WaitStatus::Done) {
                    const QString name = batteryStateName(*state.value);
                    data["battery_state"] = deviceUtf8(name);
                    deviceLog(LogLevel::debug, QStringLiteral("Battery: ") + QString::number(*level)
                                                   + QStringLiteral("% ") + name);
                    break;
                }
                deviceLog(LogLevel::warning,
                          QStringLiteral("Battery attempt ") + QString::number(attempt)
                              + QStringLiteral(" failed: ")
                              + (state.status == WaitStatus::TimedOut
                                     ? QStringLiteral("no state within ")
                                           + QString::number(m_batteryReadLimit.count())
                                           + QStringLiteral(" ms")
                                     : exceptionText(state.error)));
            }
        }
        if (attempt < batteryAttempts)
            co_await pauseFor(m_batteryPause);
    }

    try {
        const QList<ConnectivityKind> kinds =
            co_await PlatformRegistry::instance().get<Connectivity>()->checkConnectivity();
        if (!kinds.isEmpty())
            data["connection_type"] = deviceUtf8(connectivityKindName(kinds.first()));
    } catch (...) {
        deviceLog(LogLevel::warning, QStringLiteral("Connection check failed: ")
                                         + exceptionText(std::current_exception()));
    }

    try {
        const QStringList names =
            co_await PlatformRegistry::instance().get<NetworkDetails>()->interfaceNames();
        bool vpn = false;
        for (const QString &name : names)
            vpn = vpn || isVpnInterface(name);
        data["is_vpn"] = vpn;
    } catch (...) {
        deviceLog(LogLevel::warning, QStringLiteral("VPN detection failed: ")
                                         + exceptionText(std::current_exception()));
    }

    QStringList keys;
    for (const auto &item : data.items())
        keys << QString::fromStdString(item.key());
    deviceLog(LogLevel::info, QStringLiteral("Extended device data collected: [")
                                  + keys.join(QStringLiteral(", ")) + QLatin1Char(']'));
    co_return data;
}

QCoro::Task<> DeviceKeyService::updateExtendedData()
{
    if (!m_deviceKey)
        co_return;
    const nlohmann::ordered_json extended = co_await collectExtendedDeviceData();
    if (extended.empty() || !m_deviceKey)
        co_return;
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["device_key"] = deviceUtf8(*m_deviceKey);
    for (const auto &item : extended.items())
        body[item.key()] = item.value();
    const std::shared_ptr<HttpClient> client = m_client;
    try {
        // Only the exchange counts here, not what the server makes of it.
        co_await JsonExchange::post(
            *client, AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::deviceValidate),
            RequestProfiles::json().with(), std::move(body), extendedDataLimit,
            JsonExchange::Decode::Lenient);
        deviceLog(LogLevel::debug, QStringLiteral("Extended device data updated on server"));
    } catch (...) {
        deviceLog(LogLevel::warning, QStringLiteral("Extended data update failed: ")
                                         + exceptionText(std::current_exception()));
    }
}
