#include "plugins/linux_battery.h"

#include "plugins/dbus_property_reader.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCall>

#include <cmath>
#include <stdexcept>

namespace {
const QString upowerService = QStringLiteral("org.freedesktop.UPower");
const QString upowerDisplayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString upowerDeviceInterface = QStringLiteral("org.freedesktop.UPower.Device");
} // namespace

LinuxBattery::LinuxBattery(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

QDBusConnection LinuxBattery::bus() const
{
    return m_connectionName.isEmpty() ? QDBusConnection::systemBus()
                                      : QDBusConnection(m_connectionName);
}

QCoro::Task<QVariant> LinuxBattery::property(QString name)
{
    // Only a UPower that runs is asked: a call to a name nobody owns would have the bus start
    // the service, and one that never comes up holds every read for the whole time limit.
    QDBusMessage ownerCall = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ownerCall << upowerService;
    QDBusPendingCall pending = bus().asyncCall(ownerCall, int(callLimit.count()));
    const QDBusMessage owner = co_await pending;
    if (owner.type() != QDBusMessage::ReplyMessage || !owner.arguments().value(0).toBool())
        throw std::runtime_error("no battery service: UPower is not running");
    co_return co_await DBusPropertyReader::get(bus(), upowerService, upowerDisplayDevice,
                                               upowerDeviceInterface, name, callLimit);
}

QCoro::Task<int> LinuxBattery::batteryLevel()
{
    const QVariant present = co_await property(QStringLiteral("IsPresent"));
    if (!present.toBool())
        co_return -1;
    const QVariant percentage = co_await property(QStringLiteral("Percentage"));
    co_return int(std::lround(percentage.toDouble()));
}

QCoro::Task<BatteryState> LinuxBattery::batteryState()
{
    const QVariant state = co_await property(QStringLiteral("State"));
    co_return stateFor(state.toUInt());
}

BatteryState LinuxBattery::stateFor(uint upowerState)
{
    // UPower: 1 charging, 2 discharging, 3 empty, 4 fully charged, 5 pending charge,
    // 6 pending discharge; 0 unknown.
    switch (upowerState) {
    case 1:
        return BatteryState::charging;
    case 2:
    case 3:
    case 6:
        return BatteryState::discharging;
    case 4:
        return BatteryState::full;
    case 5:
        return BatteryState::connectedNotCharging;
    default:
        return BatteryState::unknown;
    }
}
