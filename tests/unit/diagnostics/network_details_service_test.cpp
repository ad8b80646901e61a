#include "services/core/logger_service.h"
#include "services/diagnostics/network_details_access.h"
#include "services/diagnostics/network_details_service.h"
#include "services/platform/platform_registry.h"
#include "support/fake_network_details.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

namespace network_details_service_test {

struct WifiCase
{
    const char *name;
    std::optional<QString> ssid;
    std::optional<QString> bssid;
    std::optional<QString> expectedSsid;
    std::optional<QString> expectedBssid;
};

} // namespace network_details_service_test

using namespace network_details_service_test;

class NetworkDetailsServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformRegistry::instance().set<NetworkDetails>(reader);
        LoggerService::instance().resetForTests();
    }
    void TearDown() override
    {
        PlatformRegistry::instance().remove<NetworkDetails>();
        LoggerService::instance().resetForTests();
    }

    std::shared_ptr<FakeNetworkDetails> reader = std::make_shared<FakeNetworkDetails>();
};

TEST_F(NetworkDetailsServiceTest, OnTheDesktopTheWifiDetailsAreAlwaysReadAndCleanedUp)
{
    const QString ap = QStringLiteral("a4:2b:b0:11:22:33");
    const QList<WifiCase> cases = {
        {"plain", "Vereinsheim", ap, "Vereinsheim", ap},
        {"quoted and padded", "  \"Vereinsheim\" ", " " + ap + "\n", "Vereinsheim", ap},
        {"placeholder name and zero address", "<unknown ssid>", "00:00:00:00:00:00", {}, {}},
        {"empty", "\"\"", "", {}, {}},
        {"not on Wi-Fi", {}, {}, {}, {}},
    };
    auto &service = NetworkDetailsService::instance();
    EXPECT_TRUE(runTask(service.hasSsidAccess()));
    for (const WifiCase &c : cases) {
        SCOPED_TRACE(c.name);
        reader->ssid = c.ssid;
        reader->bssid = c.bssid;
        // The security events and the banner read through the access hooks.
        NetworkDetailsAccess &access = NetworkDetailsAccess::instance();
        for (const WifiDetails &details :
             {runTask(service.collectIfGranted()), runTask(service.requestSsidAccess()),
              runTask(access.collectIfGranted()), runTask(access.requestSsidAccess())}) {
            EXPECT_EQ(details.ssid, c.expectedSsid);
            EXPECT_EQ(details.bssid, c.expectedBssid);
            EXPECT_FALSE(details.ssidDenied);
        }
    }
}

TEST_F(NetworkDetailsServiceTest, AnUnreadableOrMissingReaderLeavesTheDetailsOut)
{
    auto &service = NetworkDetailsService::instance();
    reader->fail = true;
    auto details = runTask(service.collectIfGranted());
    EXPECT_FALSE(details.ssid || details.bssid || details.ssidDenied);
    QStringList debug;
    for (const LogEntry &entry : LoggerService::instance().buffer()) {
        if (entry.level == LogLevel::debug && entry.tag == QLatin1String("SECURITY"))
            debug << entry.message;
    }
    ASSERT_EQ(debug.size(), 2);
    EXPECT_TRUE(debug[0].startsWith("SSID read failed: "));
    EXPECT_TRUE(debug[1].startsWith("BSSID read failed: "));

    PlatformRegistry::instance().remove<NetworkDetails>();
    details = runTask(service.collectIfGranted());
    EXPECT_FALSE(details.ssid || details.bssid || details.ssidDenied);
}
