#include "support/fake_battery.h"

#include <QCoroTimer>

#include <stdexcept>

QCoro::Task<int> FakeBattery::batteryLevel()
{
    ++levelReads;
    const int answer = level;
    const bool failing = failLevel;
    if (levelDelay)
        co_await QCoro::sleepFor(*levelDelay);
    if (failing)
        throw std::runtime_error("battery level unavailable");
    co_return answer;
}

QCoro::Task<BatteryState> FakeBattery::batteryState()
{
    if (failState)
        throw std::runtime_error("battery state unavailable");
    co_return state;
}
