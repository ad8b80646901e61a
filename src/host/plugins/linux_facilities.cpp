#include "plugins/linux_facilities.h"

#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "plugins/linux_window_manager.h"
#include "services/platform/platform_registry.h"

void registerLinuxFacilities(PlatformRegistry &registry)
{
    registry.set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
    registry.set<PreferencesStore>(std::make_shared<LinuxPreferencesStore>());
    registry.set<WindowManager>(std::make_shared<LinuxWindowManager>());
}
