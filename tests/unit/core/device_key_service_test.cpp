#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/net/json_exchange.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_device_platform.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class DeviceKeyServiceTest : public ::testing::Test
{
protected:
    static constexpr const char *kRegister = "/api/device/register.php";
    static constexpr const char *kValidate = "/api/device/validate.php";
    // The id the fake device information gives: "MAC_" + SHA-256 of
    // "Vereins-PC|4c4c4544-0042-3510|ThinkPad T14", first 32 digits.
    static constexpr const char *kDeviceId = "MAC_3c4491c675c52f140084eea84d4c9c71";
    static constexpr const char *kExtended =
        R"("battery_level":80,"battery_state":"charging","connection_type":"wifi","is_vpn":false)";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        LoggerService::instance().resetForTests();
        DeviceKeyService::resetForTests();
        service().setBatteryTimingForTests(200ms, 20ms);
        // The logger's own random id is there from the start-up step before.
        storage.keyStore->items.insert(SecureKeys::deviceId,
                                       QStringLiteral("0123456789abcdef0123456789abcdef"));
    }

    void TearDown() override
    {
        DeviceKeyService::resetForTests();
        ApiService::resetForTests();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    static DeviceKeyService &service() { return DeviceKeyService::instance(); }

    static QString path(const char *p) { return QString::fromLatin1(p); }

    void storeKey(const QString &key)
    {
        storage.keyStore->items.insert(SecureKeys::deviceKey, key);
        storage.keyStore->items.insert(SecureKeys::deviceId, QString::fromLatin1(kDeviceId));
    }

    // The DEVICE entries of the given level logged so far.
    static QStringList deviceLog(LogLevel level)
    {
        QStringList lines;
        for (const LogEntry &entry : LoggerService::instance().buffer()) {
            if (entry.tag == QLatin1String("DEVICE") && entry.level == level)
                lines << entry.message;
        }
        return lines;
    }

    static QByteArray registrationBody()
    {
        return QByteArray(R"({"device_id":")") + kDeviceId
               + R"(","device_name":"Vereins-PC","platform":"macOS 6.1.0-18-amd64",)"
                 R"("app_version":"1.4.2","device_type":"desktop",)"
                 R"x("os_version":"macOS 12.5.0 (ThinkPad T14)",)x"
               + kExtended + "}";
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    FakeStorage storage;
    FakeDevicePlatform platform;
};

TEST_F(DeviceKeyServiceTest, FirstStartRegistersAndKeepsKeyAndId)
{
    backend.setRoute("POST", path(kRegister),
                     FakeResponse::json(R"({"success":true,"device_key":"dk-new"})"));

    EXPECT_TRUE(runTask(service().initialize()));

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 1);
    const RecordedRequest &request = requests.first();
    EXPECT_EQ(request.path, path(kRegister));
    EXPECT_EQ(request.body.toStdString(), registrationBody().toStdString());
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglied/1.0");
    EXPECT_FALSE(request.hasHeader("X-Device-Key"));
    EXPECT_FALSE(request.hasHeader("Authorization"));

    EXPECT_EQ(service().deviceKey(), std::optional<QString>(QStringLiteral("dk-new")));
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::deviceKey), QStringLiteral("dk-new"));
    // Registration replaces the logger's random id with the device's own.
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::deviceId), QString::fromLatin1(kDeviceId));
    EXPECT_TRUE(
        deviceLog(LogLevel::info).contains(QStringLiteral("Device registered successfully")));
    for (const LogEntry &entry : LoggerService::instance().buffer())
        EXPECT_FALSE(entry.message.contains(QStringLiteral("dk-new"))) << "the key is a secret";
}

TEST_F(DeviceKeyServiceTest, RegistrationAnswersThatLeaveNoKey)
{
    FakeResponse html = FakeResponse::json("<html>", 200);
    FakeResponse drop;
    drop.drop = true;
    const struct
    {
        const char *name;
        FakeResponse response;
        bool result;
        const char *logged; // beginning of the warning or error line
    } cases[] = {
        {"success without key", FakeResponse::json(R"({"success":true})"), true, nullptr},
        {"refused", FakeResponse::json(R"({"success":false,"message":"Gesperrt"})"), false,
         "Device registration failed: Gesperrt"},
        {"500 with a key", FakeResponse::json(R"({"success":true,"device_key":"x"})", 500), false,
         "Device registration failed: Unknown error"},
        {"not JSON", html, false, "Device registration error: "},
        {"dropped", drop, false, "Device registration error: "},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        DeviceKeyService::resetForTests();
        service().setBatteryTimingForTests(200ms, 20ms);
        LoggerService::instance().resetForTests();
        backend.setRoute("POST", path(kRegister), row.response);

        EXPECT_EQ(runTask(service().initialize()), row.result);

        EXPECT_FALSE(service().deviceKey());
        EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::deviceKey));
        if (row.logged) {
            const QStringList lines = deviceLog(LogLevel::warning) + deviceLog(LogLevel::error);
            EXPECT_EQ(lines
                          .filter(QRegularExpression(
                              QStringLiteral("^")
                              + QRegularExpression::escape(QString::fromLatin1(row.logged))))
                          .size(),
                      1)
                << lines.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(DeviceKeyServiceTest, LaterStartValidatesTheStoredKey)
{
    storeKey(QStringLiteral("dk-1"));
    backend.setRoute("POST", path(kValidate), FakeResponse::json(R"({"success":true})"));

    EXPECT_TRUE(runTask(service().initialize()));

    const auto requests = backend.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, path(kValidate));
    EXPECT_EQ(requests[0].body,
              QByteArray(R"({"device_key":"dk-1","app_version":"1.4.2","device_type":"desktop",)"
                         R"x("os_version":"macOS 12.5.0 (ThinkPad T14)",)x")
                  + kExtended + "}");
    EXPECT_FALSE(requests[0].hasHeader("X-Device-Key"));
    EXPECT_EQ(service().deviceKey(), std::optional<QString>(QStringLiteral("dk-1")));
}

TEST_F(DeviceKeyServiceTest, ValidationAnswers)
{
    FakeResponse html403 = FakeResponse::json("<html>Forbidden</html>", 403);
    html403.contentType = "text/html";
    FakeResponse html503 = FakeResponse::json("<html>busy</html>", 503);
    html503.contentType = "text/html";
    FakeResponse drop;
    drop.drop = true;
    FakeResponse slow = FakeResponse::json(R"({"success":false,"message":"late"})", 400);
    slow.delayMs = 900;
    const struct
    {
        const char *name;
        FakeResponse response;
        bool result;
        bool registersAgain;
    } cases[] = {
        {"valid", FakeResponse::json(R"({"success":true})"), true, false},
        {"revoked", FakeResponse::json(R"({"success":false,"message":"revoked"})", 403), true,
         true},
        // A 403 whose body is not JSON is a failed exchange, not a revocation.
        {"403 not JSON", html403, true, false},
        // The server could not answer: the key is assumed valid.
        {"500", FakeResponse::json(R"({"success":false})", 500), true, false},
        {"503 not JSON", html503, true, false},
        {"429", FakeResponse::json(R"({"success":false,"message":"slow down"})", 429), true, false},
        {"unreachable", drop, true, false},
        {"no answer in time", slow, true, false},
        {"refused", FakeResponse::json(R"({"success":false,"message":"Unbekannt"})", 400), false,
         false},
        {"200 without success", FakeResponse::json(R"({"success":false})"), false, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        DeviceKeyService::resetForTests();
        service().setBatteryTimingForTests(200ms, 20ms);
        service().setExchangeLimitForTests(400ms);
        backend.clearRequests();
        storeKey(QStringLiteral("dk-1"));
        backend.setRoute("POST", path(kValidate), row.response);
        backend.setRoute("POST", path(kRegister),
                         FakeResponse::json(R"({"success":true,"device_key":"dk-2"})"));

        EXPECT_EQ(runTask(service().initialize()), row.result);

        const auto registrations = backend.requestsTo(path(kRegister));
        if (row.registersAgain) {
            ASSERT_EQ(registrations.size(), 1);
            // Same machine, same id.
            EXPECT_EQ(registrations[0].body.toStdString(), registrationBody().toStdString());
            EXPECT_EQ(service().deviceKey(), std::optional<QString>(QStringLiteral("dk-2")));
            EXPECT_EQ(storage.keyStore->items.value(SecureKeys::deviceKey), QStringLiteral("dk-2"));
        } else {
            EXPECT_TRUE(registrations.isEmpty());
            EXPECT_EQ(service().deviceKey(), std::optional<QString>(QStringLiteral("dk-1")));
            EXPECT_EQ(storage.keyStore->items.value(SecureKeys::deviceKey), QStringLiteral("dk-1"));
        }
    }
}

TEST_F(DeviceKeyServiceTest, AKeyStoreFailureAnswersFalseWithoutARequest)
{
    storage.keyStore->readFailure = KeyStoreError::Kind::Unavailable;
    EXPECT_FALSE(runTask(service().initialize()));
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_EQ(deviceLog(LogLevel::error)
                  .filter(QStringLiteral("DeviceKeyService.initialize error: "))
                  .size(),
              1);
}

TEST_F(DeviceKeyServiceTest, TheDeviceIdComesFromNameGuidAndModel)
{
    DeviceInfo info = platform.deviceInformation->info;
    EXPECT_EQ(DeviceKeyService::deviceIdFor(info), QString::fromLatin1(kDeviceId));
    // Without a system GUID the host name stands in.
    info.systemGuid.clear();
    EXPECT_EQ(DeviceKeyService::deviceIdFor(info),
              QStringLiteral("MAC_2772ccd3cd87522db77a9576692355b9"));

    for (const char *name : {"utun3", "tun0", "TAP1", "ppp0", "wg0", "ipsec0", "vpn-office"})
        EXPECT_TRUE(DeviceKeyService::isVpnInterface(QString::fromLatin1(name))) << name;
    for (const char *name : {"en0", "wlan0", "eth0", "docker0", "enp0s31f6"})
        EXPECT_FALSE(DeviceKeyService::isVpnInterface(QString::fromLatin1(name))) << name;
}

TEST_F(DeviceKeyServiceTest, ExtendedDataHoldsWhatThePlatformCouldTell)
{
    const struct
    {
        const char *name;
        std::function<void(FakeDevicePlatform &)> arrange;
        QByteArray extended; // after "device_key"
        int batteryReads;
    } cases[] = {
        {"everything", [](FakeDevicePlatform &) {}, QByteArray(",") + kExtended, 1},
        {"no battery", [](FakeDevicePlatform &p) { p.battery->level = -1; },
         R"(,"connection_type":"wifi","is_vpn":false)", 3},
        {"battery fails", [](FakeDevicePlatform &p) { p.battery->failLevel = true; },
         R"(,"connection_type":"wifi","is_vpn":false)", 3},
        {"battery hangs", [](FakeDevicePlatform &p) { p.battery->levelDelay = 1s; },
         R"(,"connection_type":"wifi","is_vpn":false)", 3},
        {"full on a VPN over ethernet",
         [](FakeDevicePlatform &p) {
             p.battery->level = 100;
             p.battery->state = BatteryState::full;
             p.connectivity->current = {ConnectivityKind::ethernet, ConnectivityKind::vpn};
             p.networkDetails->interfaces = {QStringLiteral("eth0"), QStringLiteral("WG0")};
         },
         R"(,"battery_level":100,"battery_state":"full","connection_type":"ethernet","is_vpn":true)",
         1},
        {"offline list empty, interfaces unknown",
         [](FakeDevicePlatform &p) {
             p.connectivity->current = {};
             p.networkDetails->fail = true;
         },
         R"(,"battery_level":80,"battery_state":"charging")", 1},
        {"connectivity fails", [](FakeDevicePlatform &p) { p.connectivity->fail = true; },
         R"(,"battery_level":80,"battery_state":"charging","is_vpn":false)", 1},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        FakeDevicePlatform fresh;
        row.arrange(fresh);
        DeviceKeyService::resetForTests();
        service().setBatteryTimingForTests(200ms, 20ms);
        service().setDeviceKeyForTests(QStringLiteral("dk-1"));
        backend.clearRequests();
        backend.setRoute("POST", path(kValidate), FakeResponse::json(R"({"success":true})"));

        runTask(service().updateExtendedData());

        const auto requests = backend.requestsTo(path(kValidate));
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].body, R"({"device_key":"dk-1")" + row.extended + "}");
        EXPECT_EQ(fresh.battery->levelReads, row.batteryReads);
    }
}

TEST_F(DeviceKeyServiceTest, ExtendedDataUpdateNeedsAKeyAndNeverFails)
{
    runTask(service().updateExtendedData());
    EXPECT_TRUE(backend.requests().isEmpty()) << "nothing before any registration";

    // Nothing the platform could tell: nothing to send.
    PlatformRegistry::instance().remove<Battery>();
    PlatformRegistry::instance().remove<Connectivity>();
    PlatformRegistry::instance().remove<NetworkDetails>();
    service().setDeviceKeyForTests(QStringLiteral("dk-1"));
    runTask(service().updateExtendedData());
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_TRUE(
        deviceLog(LogLevel::info).contains(QStringLiteral("Extended device data collected: []")));
    EXPECT_EQ(deviceLog(LogLevel::warning).filter(QStringLiteral("Battery attempt")).size(), 3);

    PlatformRegistry::instance().set<Connectivity>(platform.connectivity);
    FakeResponse drop;
    drop.drop = true;
    backend.setRoute("POST", path(kValidate), drop);
    runTask(service().updateExtendedData());
    EXPECT_EQ(
        deviceLog(LogLevel::warning).filter(QStringLiteral("Extended data update failed: ")).size(),
        1);

    // The answer is not looked at.
    backend.setRoute("POST", path(kValidate), FakeResponse::json("<html>", 500));
    runTask(service().updateExtendedData());
    EXPECT_TRUE(deviceLog(LogLevel::debug)
                    .contains(QStringLiteral("Extended device data updated on server")));
}

TEST_F(DeviceKeyServiceTest, ApiInitializeLoadsTokensOnlyForAValidDevice)
{
    storeKey(QStringLiteral("dk-1"));
    storage.keyStore->items.insert(SecureKeys::accessToken, QStringLiteral("at-1"));
    storage.keyStore->items.insert(SecureKeys::refreshToken, QStringLiteral("rt-1"));
    ApiService::resetForTests();

    backend.setRoute("POST", path(kValidate),
                     FakeResponse::json(R"({"success":false,"message":"Unbekannt"})", 400));
    EXPECT_FALSE(runTask(ApiService::instance().initialize()));
    EXPECT_FALSE(ApiService::instance().accessToken());
    EXPECT_FALSE(ApiService::instance().refreshToken());

    DeviceKeyService::resetForTests();
    service().setBatteryTimingForTests(200ms, 20ms);
    backend.setRoute("POST", path(kValidate), FakeResponse::json(R"({"success":true})"));
    EXPECT_TRUE(runTask(ApiService::instance().initialize()));
    EXPECT_EQ(ApiService::instance().accessToken(), std::optional<QString>(QStringLiteral("at-1")));
    EXPECT_EQ(ApiService::instance().refreshToken(),
              std::optional<QString>(QStringLiteral("rt-1")));
    EXPECT_EQ(ApiService::instance().headers().last(),
              qMakePair(QByteArray("Authorization"), QByteArray("Bearer at-1")));
}

TEST(DeviceKeyServiceRules, WhatTheServersAnswersMeanForTheKey)
{
    using V = DeviceKeyService::Validation;
    const struct
    {
        int status;
        const char *json;
        bool registered;
        V validation;
    } cases[] = {
        {200, R"({"success":true})", true, V::Valid},
        {200, R"({"success":1})", true, V::Valid},
        {200, R"({"success":false})", false, V::Refused},
        {201, R"({"success":true})", false, V::Refused},
        {400, R"({"success":false})", false, V::Refused},
        {401, R"({"success":false})", false, V::Refused},
        {403, R"({"success":false})", false, V::Revoked},
        {403, R"({"success":true})", false, V::Revoked},
        {429, R"({})", false, V::Unanswered},
        {500, R"({"success":true})", false, V::Unanswered},
        {503, R"({})", false, V::Unanswered},
    };
    for (const auto &c : cases) {
        const JsonExchange::Answer answer{c.status, nlohmann::ordered_json::parse(c.json), {}};
        EXPECT_EQ(DeviceKeyService::registrationAccepted(answer), c.registered)
            << c.status << ' ' << c.json;
        EXPECT_EQ(DeviceKeyService::validationVerdict(answer), c.validation)
            << c.status << ' ' << c.json;
    }
}
