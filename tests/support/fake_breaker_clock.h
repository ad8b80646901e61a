#pragma once

#include "services/net/breaker_clock.h"

#include <QDateTime>
#include <QPointer>

#include <vector>

// A clock the test moves by hand; timers fire inside advance(), in the order they fall due.
class FakeBreakerClock : public BreakerClock
{
public:
    explicit FakeBreakerClock(QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(10, 0)));

    QDateTime now() const override { return m_now; }
    std::unique_ptr<QObject> startTimer(std::chrono::milliseconds delay,
                                        std::function<void()> onTimeout) override;

    void advance(std::chrono::milliseconds by);
    // Timers started and neither fired nor cancelled.
    int pendingTimers() const;

private:
    struct Pending
    {
        QDateTime due;
        QPointer<QObject> handle;
        std::function<void()> onTimeout;
    };
    QDateTime m_now;
    std::vector<Pending> m_pending;
};
