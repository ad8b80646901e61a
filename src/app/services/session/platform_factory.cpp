#include "services/session/platform_factory.h"

#include "services/session/desktop_platform_service.h"
#include "utils/service_holder.h"

std::unique_ptr<PlatformService> &PlatformFactory::holder()
{
    static std::unique_ptr<PlatformService> service;
    return service;
}

PlatformService &PlatformFactory::instance()
{
    auto &service = holder();
    if (!service) {
        service = createPlatformService();
        ServiceHolder::enter(QStringLiteral("PlatformFactory"), {},
                             &PlatformFactory::resetForTests);
    }
    return *service;
}

std::unique_ptr<PlatformService> PlatformFactory::createPlatformService()
{
    // The desktop is the only platform this client runs on.
    return std::make_unique<DesktopPlatformService>();
}

void PlatformFactory::resetForTests()
{
    holder().reset();
}
