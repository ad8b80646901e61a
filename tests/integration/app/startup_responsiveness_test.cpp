// The start-up sequence never waits on a D-Bus service or the key store on the GUI thread: with
// every service it reaches answering only after a delay, the GUI thread's event loop keeps
// turning through the whole start-up. A synchronous wait anywhere would stall it for the whole
// delay. The real sequence runs in a probe program (tests/probe/startup_probe.cpp) against slow
// stand-ins on buses of the test's own.
#include "fake_backend.h"
#include "integration/private_bus.h"
#include "integration/slow_dbus_service.h"
#include "support/run_task.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace startup_responsiveness_test {

constexpr auto kServiceDelay = 1200ms;
// Far below the delay, far above what one turn of the loop takes on a busy machine.
constexpr qint64 kLongestStallMs = 600;

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kNetworkManager = QStringLiteral("org.freedesktop.NetworkManager");

struct ResponsivenessCase
{
    const char *name;
    // True: the key store itself is slow (a session bus of the test's own). False: the
    // private session's real key store answers, so the device check runs on to the battery,
    // the connectivity and the backend.
    bool slowKeyStore;
    std::vector<QString> mustBeCalled;
};

struct ProbeProgram
{
    QProcess process;
    ~ProbeProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

} // namespace startup_responsiveness_test

using startup_responsiveness_test::ResponsivenessCase;

namespace startup_responsiveness_test {
void PrintTo(const ResponsivenessCase &c, std::ostream *out)
{
    *out << c.name;
}
} // namespace startup_responsiveness_test

class StartupResponsivenessTest : public ::testing::TestWithParam<ResponsivenessCase>
{
};

TEST_P(StartupResponsivenessTest, TheEventLoopKeepsTurningWhileServicesAreSlow)
{
    using namespace startup_responsiveness_test;
    const ResponsivenessCase &c = GetParam();

    PrivateBus systemBus;
    ASSERT_FALSE(systemBus.address().isEmpty()) << "dbus-daemon did not start";
    std::unique_ptr<PrivateBus> ownSessionBus;
    QString sessionBus = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (c.slowKeyStore) {
        ownSessionBus = std::make_unique<PrivateBus>();
        sessionBus = ownSessionBus->address();
    }
    ASSERT_FALSE(sessionBus.isEmpty());

    std::vector<std::unique_ptr<SlowDBusService>> services;
    const auto addService = [&](const QString &bus, const QString &name) {
        services.push_back(std::make_unique<SlowDBusService>(bus, name, kServiceDelay));
        return services.back()->ok();
    };
    ASSERT_TRUE(addService(sessionBus, kNotifications));
    if (c.slowKeyStore) {
        ASSERT_TRUE(addService(sessionBus, kSecrets));
    }
    ASSERT_TRUE(addService(systemBus.address(), kUPower));
    ASSERT_TRUE(addService(systemBus.address(), kNetworkManager));

    FakeBackend backend;
    ASSERT_TRUE(backend.start());
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/.config");
    env.insert("XDG_CACHE_HOME", home.path() + "/.cache");
    env.insert("XDG_DATA_HOME", home.path() + "/.local/share");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("DBUS_SESSION_BUS_ADDRESS", sessionBus);
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", systemBus.address());
    env.insert("KALVORO_API_HOST", backend.hostAndPort());
    env.insert("KALVORO_RELEASE_BASE", backend.baseUrl() + "/mitglieder");
    env.insert("KALVORO_WEB_DOMAIN", "127.0.0.1");
    env.insert("KALVORO_PINNED_CA", backend.caPemPath());
    env.insert("KALVORO_SYSTEM_CA", backend.caPemPath());

    ProbeProgram probe;
    probe.process.setProcessEnvironment(env);
    probe.process.setProcessChannelMode(QProcess::MergedChannels);
    probe.process.start(KALVORO_STARTUP_PROBE, {});
    ASSERT_TRUE(probe.process.waitForStarted(5000));
    // The stand-ins live in this process: its loop must turn for them to answer.
    ASSERT_TRUE(waitUntil([&] { return probe.process.state() == QProcess::NotRunning; }, 90s));
    const QString output = QString::fromUtf8(probe.process.readAll());
    ASSERT_EQ(probe.process.exitCode(), 0) << output.toStdString();

    const auto stall =
        QRegularExpression(QStringLiteral("probe: longest stall (\\d+) after (.*)")).match(output);
    ASSERT_TRUE(stall.hasMatch()) << output.toStdString();
    EXPECT_LT(stall.captured(1).toLongLong(), kLongestStallMs)
        << "the GUI thread stood still at: " << stall.captured(2).toStdString() << "\n"
        << output.toStdString();
    // The slow services were really on the way.
    for (const QString &name : c.mustBeCalled) {
        const auto &service = *std::find_if(services.begin(), services.end(),
                                            [&](const auto &s) { return s->name() == name; });
        EXPECT_GT(service->calls(), 0) << name.toStdString() << " was never called";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SlowServices, StartupResponsivenessTest,
    ::testing::Values(ResponsivenessCase{"KeyStore",
                                         true,
                                         {startup_responsiveness_test::kSecrets,
                                          startup_responsiveness_test::kNotifications,
                                          startup_responsiveness_test::kNetworkManager}},
                      ResponsivenessCase{"SystemServices",
                                         false,
                                         {startup_responsiveness_test::kUPower,
                                          startup_responsiveness_test::kNetworkManager,
                                          startup_responsiveness_test::kNotifications}}),
    [](const ::testing::TestParamInfo<ResponsivenessCase> &testInfo) {
        return std::string(testInfo.param.name);
    });
