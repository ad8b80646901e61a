#include "services/core/daily_update_check.h"

#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/clock.h"

namespace {

QCoro::Task<bool> claimDailyUpdateCheckInStore()
{
    auto preferences = PlatformRegistry::instance().get<PreferencesStore>();
    const QString stored =
        (co_await preferences->getString(PreferenceKeys::lastUpdateCheck)).value_or(QString());
    const QString today = Clock::now().toString(Qt::ISODate).left(10);
    if (stored == today)
        co_return false;
    co_await preferences->setString(PreferenceKeys::lastUpdateCheck, today);
    co_return true;
}

} // namespace

QCoro::Task<ServiceAnswer<bool>> DailyUpdateCheck::claim()
{
    return serviceAnswerOf(claimDailyUpdateCheckInStore());
}
