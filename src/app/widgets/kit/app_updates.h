#pragma once

#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QWidget;

// What the pages need of the update service: the running version, one update check, the
// update and changelog dialogs to show (the footers), and the quiet check after a page has
// shown (the dashboard). The real one (UpdateServiceAppUpdates) lives in
// the app's wiring, which installs it, so the kit never includes the update area.
class AppUpdates
{
public:
    // A newer version than the running one.
    struct Offer
    {
        QString version;
        bool forceUpdate = false;
        // Makes the update dialog for this version.
        std::function<QDialog *()> makeDialog;
    };

    virtual ~AppUpdates() = default;

    virtual QString currentVersion() = 0;
    // Nothing when the running version is the newest. A check that could not be made (no
    // network, an unreadable manifest) is the answer's failure: it must never pass for "up to
    // date".
    virtual QCoro::Task<ServiceAnswer<std::optional<Offer>>> checkForUpdate() = 0;
    virtual QDialog *makeChangelogDialog() = 0;
    // Checks, and offers a newer version with the update dialog on the navigator of `context`
    // while it is still shown; says nothing otherwise. Never throws.
    virtual QCoro::Task<> checkAndOffer(QWidget *context) = 0;

    // The stand-in a test or the gallery put in place, else the installed real one; throws
    // std::logic_error when the app's wiring did not run.
    static AppUpdates &instance();
    // The same, or nullptr when the app's wiring did not run.
    static AppUpdates *find();
    // The check of instance(); without the app's wiring a failure that says so.
    static QCoro::Task<ServiceAnswer<std::optional<Offer>>> check();
};
