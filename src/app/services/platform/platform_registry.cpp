#include "services/platform/platform_registry.h"

PlatformRegistry &PlatformRegistry::instance()
{
    static PlatformRegistry registry;
    return registry;
}
