#pragma once

#include <QCoroTask>

// The platform's side of the app: notifications, the window and the tray on the desktop.
class PlatformService
{
public:
    virtual ~PlatformService() = default;

    // The last start-up step; does nothing once it has completed.
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> initializeNotifications() = 0;
};
