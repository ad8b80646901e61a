#include "services/platform/battery_state.h"

QString batteryStateName(BatteryState state)
{
    switch (state) {
    case BatteryState::full:
        return QStringLiteral("full");
    case BatteryState::charging:
        return QStringLiteral("charging");
    case BatteryState::connectedNotCharging:
        return QStringLiteral("connectedNotCharging");
    case BatteryState::discharging:
        return QStringLiteral("discharging");
    case BatteryState::unknown:
        break;
    }
    return QStringLiteral("unknown");
}
