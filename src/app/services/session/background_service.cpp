#include "services/session/background_service.h"

#include "services/core/platform_identity.h"
#include "utils/console.h"

void BackgroundService::initializeService()
{
    Console::line("BackgroundService", QStringLiteral("Skipping on ")
                                           + QString::fromLatin1(PlatformIdentity::platform)
                                           + QStringLiteral(" - not supported"));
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
