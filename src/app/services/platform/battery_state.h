#pragma once

#include <QString>

// The charging state of the machine's battery as the platform reports it.
enum class BatteryState { full, charging, connectedNotCharging, discharging, unknown };

// "full", "charging", "connectedNotCharging", "discharging", "unknown".
QString batteryStateName(BatteryState state);
