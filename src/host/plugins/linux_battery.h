#pragma once

#include "services/platform/battery.h"

#include <QDBusConnection>

#include <chrono>

// The battery from UPower over D-Bus (its display device, which stands for all batteries).
// Without UPower running every read fails at once; a machine without a battery reads level -1
// at once.
class LinuxBattery : public Battery
{
public:
    static constexpr std::chrono::milliseconds callLimit{3000};

    // The system bus, connected on first use; tests name a connection of their own to a
    // private bus with a stand-in service.
    explicit LinuxBattery(QString connectionName = {});

    QCoro::Task<int> batteryLevel() override;
    QCoro::Task<BatteryState> batteryState() override;

    // UPower's device state number as a battery state.
    static BatteryState stateFor(uint upowerState);

private:
    QCoro::Task<QVariant> property(QString name);

    QDBusConnection bus() const;

    QString m_connectionName;
};
