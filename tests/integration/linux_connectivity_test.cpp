/*
 * Registers the Linux facilities, asks the connectivity reader for its kinds, then starts the
 * network resilience service. A reader that throws a runtime error passes too, if the text says
 * that the state cannot be read, and the watch must start in both cases.
 */
#include "plugins/linux_facilities.h"
#include "services/network_resilience.h"
#include "services/platform/connectivity.h"
#include "services/platform/platform_registry.h"
#include "support/run_task.h"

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
    // Both singletons outlive this test body, so the watch and the registrations are removed here.
    NetworkResilience::resetForTests();
    PlatformRegistry::instance().clear();
}
