#include "services/core/platform_identity.h"

#include <QSysInfo>

namespace PlatformIdentity {

QString osVersionText()
{
    return QSysInfo::prettyProductName() + QStringLiteral(" (kernel ") + QSysInfo::kernelVersion()
           + QLatin1Char(')');
}

QString hostName()
{
    return QSysInfo::machineHostName();
}

} // namespace PlatformIdentity
