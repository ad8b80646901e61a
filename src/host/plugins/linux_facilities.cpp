#include "plugins/linux_facilities.h"

#include "plugins/linux_window_manager.h"
#include "services/platform/platform_registry.h"

void registerLinuxFacilities(PlatformRegistry &registry)
{
    registry.set<WindowManager>(std::make_shared<LinuxWindowManager>());
}
