#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <chrono>

class AppTimer;

// Replaces the app's timers (AppTimer) with timers on a virtual clock for the lifetime of a
// test: nothing fires until advance() moves the clock. Timers fire in the order they fall due,
// and the event loop runs after each one, so coroutines that a timer woke can go on.
class ManualTimers
{
public:
    ManualTimers();
    ~ManualTimers();
    ManualTimers(const ManualTimers &) = delete;
    ManualTimers &operator=(const ManualTimers &) = delete;

    // New AppTimers come from here (the constructor does this) or again from Qt. Timers made
    // here stay on the virtual clock either way.
    void install();
    void uninstall();

    // Moves the virtual clock forward, firing every timer that falls due on the way.
    void advance(std::chrono::milliseconds duration);
    // Pins the app's Clock to `start` plus the virtual time, so Clock::now() moves with
    // advance(); the clock is released again with these timers.
    void pinClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
    std::chrono::milliseconds now() const { return m_now; }
    // Timers that are running now.
    int activeCount() const;

private:
    class Timer;
    friend class Timer;

    QList<QPointer<Timer>> m_timers;
    std::chrono::milliseconds m_now{0};
    bool m_clockPinned = false;
};
