#pragma once

#include "services/platform/desktop_notifications.h"

#include <QList>

// Notifications that are only recorded. A notice with the id of one still "shown" replaces
// it, as on a real notification server.
class FakeDesktopNotifications : public DesktopNotifications
{
public:
    QCoro::Task<> initialize(Settings settings, TapHandler onTap) override;
    QCoro::Task<> show(Notice notice) override;

    // Clicks the notice with the given app id.
    void tap(int id);
    // The notices on screen, oldest first.
    QList<Notice> visible() const;

    int initializeCalls = 0;
    // How many of the next set-ups fail.
    int failingInitializations = 0;
    bool failShow = false;
    Settings settings;
    TapHandler onTap;
    QList<Notice> posted;
};
