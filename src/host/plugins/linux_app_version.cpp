#include "plugins/linux_app_version.h"

QCoro::Task<QString> LinuxAppVersion::version()
{
    co_return QStringLiteral(KALVORO_APP_VERSION);
}
