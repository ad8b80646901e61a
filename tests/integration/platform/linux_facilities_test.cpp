#include "plugins/linux_facilities.h"
#include "services/platform/platform_registry.h"

#include <QStringList>

#include <gtest/gtest.h>

// The host registers one implementation of every facility kind, in the kinds' fixed order, then
// the layers that only updates, video calls and the file viewer use.
TEST(LinuxFacilitiesTest, EveryKindIsRegisteredInItsOrder)
{
    PlatformRegistry registry;
    registerLinuxFacilities(registry);
    const QStringList expected = {
        "audio configuration",
        "battery",
        "connectivity",
        "device information",
        "file picker",
        "file selector",
        "desktop notifications",
        "key store",
        "WebRTC engine",
        "short-sound player",
        "network details",
        "app version",
        "screen information",
        "preferences",
        "system tray",
        "launcher",
        "web view",
        "window manager",
        "process runner",
        "installer image",
        "camera permission",
        "PDF renderer",
    };
    EXPECT_EQ(registry.kinds(), expected);

    // Registering again replaces an implementation and keeps the order.
    registerLinuxFacilities(registry);
    EXPECT_EQ(registry.kinds(), expected);
}
