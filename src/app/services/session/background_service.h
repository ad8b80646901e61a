#pragma once

#include <QCoroTask>
#include <QString>

// The background connection that keeps a second chat socket open for notices while the app
// is not in front. It exists only on mobile platforms, in a process of its own; the desktop
// app has no such process, so every operation here does nothing and no state is kept.
class BackgroundService
{
public:
    BackgroundService() = delete;

    // Says once on the console that there is nothing to set up here.
    static void initializeService();
    // Would hand the member's access token and number to the background process.
    static QCoro::Task<> setCredentials(QString token, QString mitgliedernummer);
    static QCoro::Task<> clearCredentials();
    static QCoro::Task<> stopService();
    // Always false: no background process runs beside the desktop app.
    static QCoro::Task<bool> isServiceRunning();
};
