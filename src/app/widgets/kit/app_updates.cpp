#include "widgets/kit/app_updates.h"

#include "utils/swappable.h"

AppUpdates &AppUpdates::instance()
{
    return Swappable::get<AppUpdates>();
}

AppUpdates *AppUpdates::find()
{
    return Swappable::find<AppUpdates>();
}
