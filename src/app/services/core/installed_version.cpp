#include "services/core/installed_version.h"

#include "services/platform/app_version.h"
#include "services/platform/platform_registry.h"

namespace {

QCoro::Task<QString> installedVersionOfPlatform()
{
    co_return co_await PlatformRegistry::instance().get<AppVersion>()->version();
}

} // namespace

QCoro::Task<ServiceAnswer<QString>> InstalledVersion::read()
{
    return serviceAnswerOf(installedVersionOfPlatform());
}
