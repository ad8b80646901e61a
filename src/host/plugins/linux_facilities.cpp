#include "plugins/linux_facilities.h"

#include "plugins/linux_connectivity.h"
#include "plugins/linux_window_manager.h"
#include "services/platform/platform_registry.h"

void registerLinuxFacilities(PlatformRegistry &registry)
{
    registry.set<Connectivity>(std::make_shared<LinuxConnectivity>());
    registry.set<WindowManager>(std::make_shared<LinuxWindowManager>());
}
