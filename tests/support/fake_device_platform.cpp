#include "support/fake_device_platform.h"

#include "services/platform/platform_registry.h"

FakeDevicePlatform::FakeDevicePlatform()
{
    auto &registry = PlatformRegistry::instance();
    registry.set<AppVersion>(appVersion);
    registry.set<Battery>(battery);
    registry.set<Connectivity>(connectivity);
    registry.set<DeviceInformation>(deviceInformation);
    registry.set<NetworkDetails>(networkDetails);
}

FakeDevicePlatform::~FakeDevicePlatform()
{
    auto &registry = PlatformRegistry::instance();
    registry.remove<AppVersion>();
    registry.remove<Battery>();
    registry.remove<Connectivity>();
    registry.remove<DeviceInformation>();
    registry.remove<NetworkDetails>();
}
