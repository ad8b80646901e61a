#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Against the Secret Service of the private session that scripts/with-keyring starts.
class SecretServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        PlatformRegistry::instance().set<PreferencesStore>(
            std::make_shared<LinuxPreferencesStore>());
        LoggerService::instance().resetForTests();
    }
    void TearDown() override
    {
        for (const char *key : {"it_round_trip", "it_lookup"})
            runTask(secureStorage.remove(QString::fromLatin1(key)), 20s);
        runTask(secureStorage.remove(SecureKeys::deviceId), 20s);
        LoggerService::instance().resetForTests();
        PlatformRegistry::instance().remove<SecureKeyStore>();
        PlatformRegistry::instance().remove<PreferencesStore>();
    }
};

TEST_F(SecretServiceTest, ItemsRoundTrip)
{
    const QString key = QStringLiteral("it_round_trip");
    const QString values[] = {
        QStringLiteral("eyJhbGciOiJIUzI1NiJ9.payload.sig"),
        QString(),
        QStringLiteral("Grüße 😀 \"quoted\"\n\ttab"),
        QString(20000, QLatin1Char('k')),
    };
    for (const QString &value : values) {
        SCOPED_TRACE(value.left(20).toStdString());
        runTask(secureStorage.write(key, value), 20s);
        EXPECT_EQ(runTask(secureStorage.read(key), 20s), std::optional<QString>(value));
    }
    runTask(secureStorage.remove(key), 20s);
    EXPECT_EQ(runTask(secureStorage.read(key), 20s), std::nullopt);
    // Removing what is not there is no failure.
    EXPECT_NO_THROW(runTask(secureStorage.remove(key), 20s));
}

TEST_F(SecretServiceTest, ItemsLieInTheKeyringUnderTheAppsAccountAndNowhereElse)
{
    const QString secret =
        QStringLiteral("s3cr3t-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    runTask(secureStorage.write(QStringLiteral("it_lookup"), secret), 20s);
    // Another Secret Service client finds it under the attributes the lock check asks for.
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("server"),
                  QStringLiteral("kalvoroev_mitglieder"), QStringLiteral("user"),
                  QStringLiteral("it_lookup")});
    ASSERT_TRUE(lookup.waitForFinished(20000));
    EXPECT_EQ(QString::fromUtf8(lookup.readAllStandardOutput()).trimmed(), secret);

    // Not in any file of the user's folders, preferences included (the keyring's own files
    // are encrypted).
    runTask(LanguageService::instance().setLanguage(QStringLiteral("fr")));
    EXPECT_TRUE(QFile::exists(LinuxPreferencesStore::defaultFilePath()));
    EXPECT_EQ(TestFiles::filesContaining(QDir::homePath(), secret), QStringList());
}

TEST_F(SecretServiceTest, TheLoggersDeviceIdIsStoredOnceAndKeptAcrossStarts)
{
    runTask(LoggerService::instance().init(), 20s);
    const auto first = LoggerService::instance().deviceId();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(runTask(secureStorage.read(SecureKeys::deviceId), 20s), first);

    LoggerService::instance().resetForTests();
    runTask(LoggerService::instance().init(), 20s);
    EXPECT_EQ(LoggerService::instance().deviceId(), first);
}
