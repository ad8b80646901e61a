#include "widgets/kit/app_updates.h"

AppUpdates &AppUpdates::instance()
{
    // Filled in by the app's wiring (AppWiring::install) before any footer is shown.
    static AppUpdates updates;
    return updates;
}
