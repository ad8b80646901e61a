#include "services/app_updates.h"

#include <QCoreApplication>

#include <stdexcept>

namespace {
AppUpdates appUpdatesDefault()
{
    AppUpdates updates;
    updates.currentVersion = [] { return QCoreApplication::applicationVersion(); };
    // Until the update service is connected here, a check reports that it could not be made.
    updates.checkForUpdate = []() -> QCoro::Task<std::optional<AppUpdates::Offer>> {
        throw std::logic_error("update service not connected");
        co_return std::nullopt;
    };
    updates.makeChangelogDialog = []() -> QDialog * { return nullptr; };
    return updates;
}
} // namespace

AppUpdates &AppUpdates::instance()
{
    static AppUpdates updates = appUpdatesDefault();
    return updates;
}
