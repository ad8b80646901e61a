#include "widgets/kit/app_updates.h"

#include "utils/swappable.h"

#include <typeinfo>

AppUpdates &AppUpdates::instance()
{
    return Swappable::get<AppUpdates>();
}

AppUpdates *AppUpdates::find()
{
    return Swappable::find<AppUpdates>();
}

QCoro::Task<ServiceAnswer<std::optional<AppUpdates::Offer>>> AppUpdates::check()
{
    AppUpdates *updates = find();
    if (!updates)
        co_return ServiceFailure::other(QStringLiteral("no implementation installed: ")
                                        + QString::fromLatin1(typeid(AppUpdates).name()));
    co_return co_await updates->checkForUpdate();
}
