#include "services/session/background_service.h"

#include "services/core/platform_identity.h"

#include <cstdio>

void BackgroundService::initializeService()
{
    std::fprintf(stdout, "[BackgroundService] Skipping on %s - not supported\n",
                 PlatformIdentity::platform);
    std::fflush(stdout);
}

QCoro::Task<> BackgroundService::setCredentials(QString token, QString mitgliedernummer)
{
    // The token goes nowhere: there is no background process to hand it to.
    Q_UNUSED(token);
    Q_UNUSED(mitgliedernummer);
    co_return;
}

QCoro::Task<> BackgroundService::clearCredentials()
{
    co_return;
}

QCoro::Task<> BackgroundService::stopService()
{
    co_return;
}

QCoro::Task<bool> BackgroundService::isServiceRunning()
{
    co_return false;
}
