#include "plugins/linux_facilities.h"
#include "plugins/linux_preferences_store.h"
#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/key_store_error.h"
#include "services/platform/platform_registry.h"
#include "support/run_task.h"
#include "support/test_files.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

// Each case runs in a child process of this program with a session of its own: qtkeychain and
// libsecret hold on to the first bus and backend they find, so a broken store cannot be
// staged inside a process that already used a working one. The child runs the same test and
// finds the scenario in its environment.
class KeyStoreFailureTest : public ::testing::Test
{
protected:
    static QString scenario() { return qEnvironmentVariable("KALVORO_KEYSTORE_SCENARIO"); }

    static QString currentTestFilter()
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        return QStringLiteral("--gtest_filter=%1.%2")
            .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
    }

    // Runs this test again as `program arguments... <self> --gtest_filter=<this test>` with the
    // scenario set and a fresh HOME, and expects it to pass there.
    static void runChild(const QString &name, QString program, QStringList arguments,
                         const std::function<void(QProcessEnvironment &)> &adjust = {})
    {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KALVORO_KEYSTORE_SCENARIO"), name);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // No display: nothing may autolaunch a bus or pop up an unlock prompt.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        if (adjust)
            adjust(env);

        arguments << QCoreApplication::applicationFilePath() << currentTestFilter();
        if (program.isEmpty())
            program = arguments.takeFirst();
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, arguments);
        ASSERT_TRUE(child.waitForStarted(10000)) << child.errorString().toStdString();
        const bool finished =
            waitUntil([&child] { return child.state() == QProcess::NotRunning; }, 90s);
        if (!finished) {
            child.kill();
            child.waitForFinished(5000);
        }
        const QString output = QString::fromUtf8(child.readAll());
        EXPECT_TRUE(finished) << "the child hung:\n" << output.toStdString();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
    }

    template <typename T> static std::optional<KeyStoreError::Kind> failureOf(QCoro::Task<T> task)
    {
        try {
            runTask(std::move(task), 30s);
        } catch (const KeyStoreError &error) {
            std::printf("key store failure: %s\n", error.what());
            return error.kind();
        }
        return std::nullopt;
    }

    // What holds wherever the key store fails: every call throws, nothing secret lands in a
    // file, the logger still gets an id for this run and the preferences still work.
    static void
    expectVisibleFailuresAndNothingInTheClear(std::optional<KeyStoreError::Kind> expectedKind)
    {
        registerLinuxFacilities(PlatformRegistry::instance());
        const QString secret = QStringLiteral("never-in-a-file-4711");

        const auto writeFailure = failureOf(secureStorage.write(SecureKeys::accessToken, secret));
        ASSERT_TRUE(writeFailure.has_value()) << "a write passed without a key store";
        const auto readFailure = failureOf(secureStorage.read(SecureKeys::accessToken));
        ASSERT_TRUE(readFailure.has_value()) << "a read passed without a key store";
        if (expectedKind) {
            EXPECT_EQ(*writeFailure, *expectedKind);
            EXPECT_EQ(*readFailure, *expectedKind);
        }

        LoggerService &logger = LoggerService::instance();
        logger.resetForTests();
        runTask(logger.init(), 30s);
        ASSERT_TRUE(logger.deviceId().has_value());
        EXPECT_EQ(logger.deviceId()->size(), 32);
        EXPECT_TRUE(logger.buffer().first().message.startsWith(
            QStringLiteral("Device id not kept in the secure store: ")));

        runTask(LanguageService::instance().setLanguage(QStringLiteral("nl")));
        const QString preferencesFile = LinuxPreferencesStore::defaultFilePath();
        ASSERT_TRUE(QFile::exists(preferencesFile));
        QFile preferences(preferencesFile);
        ASSERT_TRUE(preferences.open(QIODevice::ReadOnly));
        const QByteArray contents = preferences.readAll();
        EXPECT_FALSE(contents.contains(secret.toUtf8()));
        EXPECT_FALSE(contents.contains(logger.deviceId()->toUtf8()));
        EXPECT_EQ(TestFiles::filesContaining(QDir::homePath(), secret), QStringList());
        EXPECT_EQ(TestFiles::filesContaining(QDir::homePath(), *logger.deviceId()), QStringList());
    }
};

TEST_F(KeyStoreFailureTest, WithoutASessionBusEveryCallFailsAndNothingIsKeptInTheClear)
{
    if (scenario() == QLatin1String("no-bus")) {
        expectVisibleFailuresAndNothingInTheClear(KeyStoreError::Kind::Unavailable);
        return;
    }
    runChild(QStringLiteral("no-bus"), {}, {}, [](QProcessEnvironment &env) {
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    });
}

TEST_F(KeyStoreFailureTest, WithoutASecretServiceOnTheBusEveryCallFailsAndNothingIsKeptInTheClear)
{
    if (scenario() == QLatin1String("no-secret-service")) {
        expectVisibleFailuresAndNothingInTheClear(KeyStoreError::Kind::Unavailable);
        return;
    }
    // A session bus that can start nothing: the Secret Service is simply not there.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString config = scratch.filePath(QStringLiteral("session.conf"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)");
    file.close();
    runChild(QStringLiteral("no-secret-service"), QStringLiteral("dbus-run-session"),
             {QStringLiteral("--config-file=") + config, QStringLiteral("--")});
}

TEST_F(KeyStoreFailureTest, ALockedKeyringFailsVisiblyInsteadOfLookingEmpty)
{
    if (scenario() == QLatin1String("locked")) {
        registerLinuxFacilities(PlatformRegistry::instance());
        runTask(secureStorage.write(SecureKeys::refreshToken, QStringLiteral("r-1")), 30s);
        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        lock << QVariant::fromValue(QList<QDBusObjectPath>{
            QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        const QDBusMessage locked = QDBusConnection::sessionBus().call(lock, QDBus::Block, 10000);
        ASSERT_EQ(locked.type(), QDBusMessage::ReplyMessage) << locked.errorMessage().toStdString();

        EXPECT_EQ(failureOf(secureStorage.read(SecureKeys::refreshToken)),
                  KeyStoreError::Kind::Locked);
        EXPECT_EQ(failureOf(secureStorage.remove(SecureKeys::refreshToken)),
                  KeyStoreError::Kind::Locked);
        EXPECT_TRUE(
            failureOf(secureStorage.write(SecureKeys::refreshToken, QStringLiteral("r-2"))));
        EXPECT_TRUE(failureOf(secureStorage.write(SecureKeys::approvalToken, QStringLiteral("a"))));
        // An item that was never stored still reads as absent.
        EXPECT_EQ(failureOf(secureStorage.read(SecureKeys::deviceKey)), std::nullopt);
        return;
    }
    const QString wrapper = QStringLiteral(KALVORO_SOURCE_DIR "/scripts/with-keyring");
    // A keyring session of its own, so locking it leaves the other tests' keyring alone.
    runChild(QStringLiteral("locked"), wrapper, {}, [](QProcessEnvironment &env) {
        env.remove(QStringLiteral("KALVORO_IN_KEYRING_SESSION"));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    });
}
