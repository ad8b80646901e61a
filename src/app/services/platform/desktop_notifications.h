#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

// Notices shown by the desktop's notification server. Ids are the app's own: a notice with
// the id of one still shown replaces it.
class DesktopNotifications
{
public:
    static constexpr const char *kindName = "desktop notifications";

    // How insistently a notice is presented. Urgent and call notices are time-sensitive: they
    // may break through do-not-disturb where the desktop allows it.
    enum class Presentation { Default, Urgent, Call, Ticket };

    struct Settings
    {
        QString appName;
        // The label of the action behind a click on the notice.
        QString defaultActionName;
    };

    struct Notice
    {
        int id = 0;
        QString title;
        QString body;
        QString payload; // handed to the tap handler; empty when none
        Presentation presentation = Presentation::Default;
    };

    // Called with the payload of a notice the user clicked.
    using TapHandler = std::function<void(const QString &payload)>;

    virtual ~DesktopNotifications() = default;

    // Sets the facility up. Must not wait for the notification server: start-up calls it.
    virtual QCoro::Task<> initialize(Settings settings, TapHandler onTap) = 0;
    // Posts a notice; throws when the notification server refused it or is not there.
    virtual QCoro::Task<> show(Notice notice) = 0;
};
