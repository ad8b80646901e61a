#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QDialog;

// What the footers need of the update service: the running version, one update check, and
// the update and changelog dialogs to show. The app's wiring fills it in, so the kit never
// includes the update area.
struct AppUpdates
{
    // A newer version than the running one.
    struct Offer
    {
        QString version;
        bool forceUpdate = false;
        // Makes the update dialog for this version.
        std::function<QDialog *()> makeDialog;
    };

    std::function<QString()> currentVersion;
    // Nothing when the running version is the newest. A check that could not be made (no
    // network, an unreadable manifest) throws: it must never pass for "up to date".
    std::function<QCoro::Task<std::optional<Offer>>()> checkForUpdate;
    std::function<QDialog *()> makeChangelogDialog;

    static AppUpdates &instance();
};
