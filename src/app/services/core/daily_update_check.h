#pragma once

#include "services/net/service_answer.h"

#include <QCoroTask>

// The once-a-day rhythm of the footers' quiet update check, kept in the preferences.
class DailyUpdateCheck
{
public:
    // True when no check was made today; today's date is then stored before the check, so a
    // check that fails is not repeated the same day. A preferences store that is missing or
    // fails is the answer's failure.
    static QCoro::Task<ServiceAnswer<bool>> claim();
};
