#include "fake_backend.h"
#include "plugins/linux_app_version.h"
#include "plugins/linux_device_information.h"
#include "plugins/linux_secure_key_store.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_device_platform.h"
#include "support/run_task.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// The device's identity across starts, kept in the Secret Service of the private session that
// scripts/with-keyring starts, against the fake backend over real TLS.
class DeviceIdentityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        auto &registry = PlatformRegistry::instance();
        registry.set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        registry.set<DeviceInformation>(std::make_shared<LinuxDeviceInformation>());
        registry.set<AppVersion>(std::make_shared<LinuxAppVersion>());
        LoggerService::instance().resetForTests();
        startAgain();
    }

    void TearDown() override
    {
        for (const QLatin1String key : {SecureKeys::deviceKey, SecureKeys::deviceId})
            runTask(secureStorage.remove(key), 20s);
        DeviceKeyService::resetForTests();
        LoggerService::instance().resetForTests();
        PlatformRegistry::instance().remove<SecureKeyStore>();
        environment.reset();
    }

    // What a new process starts with: nothing in memory, everything in the key store.
    void startAgain()
    {
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setBatteryTimingForTests(200ms, 20ms);
        // A new key-store client too, so nothing is served from memory.
        PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
    }

    static std::optional<QString> stored(QLatin1String key)
    {
        return runTask(secureStorage.read(key), 20s);
    }

    static QString path(const char *p) { return QString::fromLatin1(p); }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    // Battery, connectivity and interfaces are not what this test is about.
    FakeDevicePlatform platform;
};

TEST_F(DeviceIdentityTest, RegistersOnceThenValidatesAndRegistersAgainWhenRevoked)
{
    const QString registerPath = path("/api/device/register.php");
    const QString validatePath = path("/api/device/validate.php");
    // The very first start: the logger stores a random id of its own before the device check.
    runTask(LoggerService::instance().init(), 20s);
    const QString loggerId = stored(SecureKeys::deviceId).value_or(QString());
    EXPECT_EQ(loggerId.size(), 32);

    backend.setRoute("POST", registerPath,
                     FakeResponse::json(R"({"success":true,"device_key":"dk-first"})"));
    ASSERT_TRUE(runTask(DeviceKeyService::instance().initialize(), 30s));
    ASSERT_EQ(backend.requestsTo(registerPath).size(), 1);
    EXPECT_EQ(stored(SecureKeys::deviceKey), std::optional<QString>(QStringLiteral("dk-first")));
    const QString deviceId = stored(SecureKeys::deviceId).value_or(QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^MAC_[0-9a-f]{32}$")).match(deviceId).hasMatch())
        << deviceId.toStdString();
    EXPECT_NE(deviceId, loggerId);

    // A later start asks whether the stored key is still valid.
    startAgain();
    backend.setRoute("POST", validatePath, FakeResponse::json(R"({"success":true})"));
    ASSERT_TRUE(runTask(DeviceKeyService::instance().initialize(), 30s));
    const auto validations = backend.requestsTo(validatePath);
    ASSERT_EQ(validations.size(), 1);
    EXPECT_TRUE(validations[0].body.startsWith(R"({"device_key":"dk-first","app_version":")"));
    EXPECT_EQ(backend.requestsTo(registerPath).size(), 1) << "no second registration";
    EXPECT_EQ(DeviceKeyService::instance().deviceKey(),
              std::optional<QString>(QStringLiteral("dk-first")));

    // The server revoked the key: the device registers again under the same id.
    startAgain();
    backend.setRoute("POST", validatePath,
                     FakeResponse::json(R"({"success":false,"message":"revoked"})", 403));
    backend.setRoute("POST", registerPath,
                     FakeResponse::json(R"({"success":true,"device_key":"dk-second"})"));
    ASSERT_TRUE(runTask(DeviceKeyService::instance().initialize(), 30s));
    const auto registrations = backend.requestsTo(registerPath);
    ASSERT_EQ(registrations.size(), 2);
    EXPECT_TRUE(registrations[1].body.startsWith(QByteArray(R"({"device_id":")") + deviceId.toUtf8()
                                                 + '"'));
    EXPECT_EQ(stored(SecureKeys::deviceKey), std::optional<QString>(QStringLiteral("dk-second")));
    EXPECT_EQ(stored(SecureKeys::deviceId), std::optional<QString>(deviceId));
}
