#pragma once

#include "services/platform/battery_state.h"

#include <QCoroTask>

// The platform's battery reader.
class Battery
{
public:
    static constexpr const char *kindName = "battery";
    virtual ~Battery() = default;

    // The charge in percent; negative when the machine has no battery. Fails when the platform
    // cannot tell.
    virtual QCoro::Task<int> batteryLevel() = 0;
    // Fails when the platform cannot tell.
    virtual QCoro::Task<BatteryState> batteryState() = 0;
};
