#include "integration/fake_dbus_properties.h"
#include "plugins/linux_connectivity.h"
#include "plugins/linux_facilities.h"
#include "services/net/network_resilience.h"
#include "services/platform/connectivity.h"
#include "services/platform/platform_registry.h"
#include "support/run_task.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QNetworkInformation>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;

TEST(LinuxConnectivity, AnswersOrSaysItCannotAndTheWatchStartsEitherWay)
{
    PlatformRegistry::instance().clear();
    registerLinuxFacilities(PlatformRegistry::instance());
    auto reader = PlatformRegistry::instance().find<Connectivity>();
    ASSERT_TRUE(reader);
    try {
        const QList<ConnectivityKind> kinds = runTask(reader->checkConnectivity(), 5s);
        EXPECT_FALSE(kinds.isEmpty());
    } catch (const std::runtime_error &error) {
        // No network information backend on this machine: a clear failure, not a hang.
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains("cannot be read"));
    }

    NetworkResilience::resetForTests();
    runTask(NetworkResilience::instance().start(), 5s);
    EXPECT_TRUE(NetworkResilience::instance().started());
    NetworkResilience::resetForTests();
    PlatformRegistry::instance().clear();
}

// A NetworkManager that is on the bus but does not answer (here a stand-in on the private
// session bus) must not hold up the GUI thread: loading either network information backend
// would block on it. The check fails after the probe's time limit, the loop turns meanwhile, no
// backend is loaded, and the next check asks the manager again.
TEST(LinuxConnectivity, AHungNetworkManagerFailsTheCheckWithoutBlockingAndIsAskedAgain)
{
    const QString client = QStringLiteral("connectivity-client");
    ASSERT_TRUE(QDBusConnection::connectToBus(QDBusConnection::SessionBus, client).isConnected());
    {
        FakeDBusProperties manager(QStringLiteral("org.freedesktop.NetworkManager"));
        ASSERT_TRUE(manager.ok());
        manager.setSilent(true);
        LinuxConnectivity reader(client);

        QElapsedTimer clock;
        clock.start();
        qint64 lastTick = 0;
        qint64 longestGap = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, clock.elapsed() - lastTick);
            lastTick = clock.elapsed();
        });
        ticker.start(5);
        for (int check = 1; check <= 2; ++check) {
            try {
                runTask(reader.checkConnectivity(), LinuxConnectivity::managerProbeLimit + 3s);
                ADD_FAILURE() << "check " << check << " succeeded without a backend";
            } catch (const std::runtime_error &error) {
                EXPECT_TRUE(QString::fromUtf8(error.what()).contains("cannot be read"));
            }
            EXPECT_EQ(manager.gets(), check);
        }
        EXPECT_EQ(QNetworkInformation::instance(), nullptr);
        EXPECT_LT(longestGap, LinuxConnectivity::managerProbeLimit.count() / 2);
    }
    QDBusConnection::disconnectFromBus(client);
}
