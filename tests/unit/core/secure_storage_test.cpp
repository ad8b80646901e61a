#include "services/core/secure_storage.h"
#include "services/platform/platform_registry.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace {

const KeyStoreOptions kExpectedKeychainOptions{
    {QStringLiteral("accountName"), QStringLiteral("kalvoroev_mitglieder")},
    {QStringLiteral("accessibility"), QStringLiteral("unlocked")},
    {QStringLiteral("synchronizable"), QStringLiteral("false")},
    {QStringLiteral("usesDataProtectionKeychain"), QStringLiteral("false")},
    {QStringLiteral("useDataProtectionKeyChain"), QStringLiteral("false")},
};

} // namespace

TEST(SecureStorage, EveryCallCarriesTheFixedKeychainOptionsInOrder)
{
    FakeStorage storage;
    runTask(secureStorage.write(QStringLiteral("access_token"), QStringLiteral("t0k3n")));
    EXPECT_EQ(runTask(secureStorage.read(QStringLiteral("access_token"))),
              std::optional<QString>(QStringLiteral("t0k3n")));
    runTask(secureStorage.remove(QStringLiteral("access_token")));
    EXPECT_EQ(runTask(secureStorage.read(QStringLiteral("access_token"))), std::nullopt);

    ASSERT_EQ(storage.keyStore->calls.size(), 4);
    for (const auto &call : storage.keyStore->calls) {
        SCOPED_TRACE(call.operation.toStdString());
        // Both spellings of the data-protection switch reach the store, and "false".
        EXPECT_EQ(call.options, kExpectedKeychainOptions);
    }
}

TEST(SecureStorage, FailuresOfTheStoreReachTheCaller)
{
    FakeStorage storage;
    storage.keyStore->readFailure = KeyStoreError::Kind::Locked;
    storage.keyStore->writeFailure = KeyStoreError::Kind::Unavailable;
    try {
        runTask(secureStorage.read(QStringLiteral("device_key")));
        FAIL() << "a failed read passed as a result";
    } catch (const KeyStoreError &error) {
        EXPECT_EQ(error.kind(), KeyStoreError::Kind::Locked);
    }
    EXPECT_THROW(runTask(secureStorage.write(QStringLiteral("device_key"), QStringLiteral("k"))),
                 KeyStoreError);
    EXPECT_TRUE(storage.keyStore->items.isEmpty());
}

TEST(SecureStorage, WithoutARegisteredStoreTheCallFailsClearly)
{
    PlatformRegistry::instance().remove<SecureKeyStore>();
    EXPECT_THROW(runTask(secureStorage.read(QStringLiteral("device_id"))), FacilityMissingError);
}
