#include "services/session/background_service.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

// No background process runs beside the desktop app: the operations complete at once and do
// nothing.
TEST(BackgroundServiceOnTheDesktop, EveryOperationIsInert)
{
    auto setCredentials = BackgroundService::setCredentials("at-1", "M-1001");
    auto clearCredentials = BackgroundService::clearCredentials();
    auto stopService = BackgroundService::stopService();
    EXPECT_TRUE(setCredentials.isReady());
    EXPECT_TRUE(clearCredentials.isReady());
    EXPECT_TRUE(stopService.isReady());
    EXPECT_FALSE(runTask(BackgroundService::isServiceRunning()));
}
