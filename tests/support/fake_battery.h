#pragma once

#include "services/platform/battery.h"

#include <chrono>
#include <optional>

// A battery whose answers the test sets: a level, a state, a failure or a hang.
class FakeBattery : public Battery
{
public:
    QCoro::Task<int> batteryLevel() override;
    QCoro::Task<BatteryState> batteryState() override;

    int level = 80;
    BatteryState state = BatteryState::charging;
    bool failLevel = false;
    bool failState = false;
    // Answers the level only after this long.
    std::optional<std::chrono::milliseconds> levelDelay;
    int levelReads = 0;
};
