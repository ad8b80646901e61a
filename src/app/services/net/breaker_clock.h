#pragma once

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// Time as the circuit breaker sees it: the local time and one-shot timers. The breaker's open
// times run for minutes, so tests replace this with a clock they advance by hand.
class BreakerClock
{
public:
    virtual ~BreakerClock() = default;

    virtual QDateTime now() const = 0;
    // Runs `onTimeout` once after `delay`. Destroying the returned object cancels it.
    virtual std::unique_ptr<QObject> startTimer(std::chrono::milliseconds delay,
                                                std::function<void()> onTimeout) = 0;

    // The real clock: the app's Clock for the time, QTimer for the timers.
    static std::shared_ptr<BreakerClock> system();
};
