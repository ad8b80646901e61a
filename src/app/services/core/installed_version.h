#pragma once

#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QString>

// The installed app's version as the platform's package information gives it, for the pages
// that show it.
class InstalledVersion
{
public:
    // The version (such as 1.4.2), or why the platform cannot tell: no such facility, or one
    // that failed.
    static QCoro::Task<ServiceAnswer<QString>> read();
};
