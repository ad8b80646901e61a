#include "support/manual_timers.h"

#include "utils/app_timer.h"
#include "utils/clock.h"

#include <QCoreApplication>

class ManualTimers::Timer final : public AppTimer
{
public:
    Timer(ManualTimers *owner, QObject *parent)
        : AppTimer(parent)
        , m_owner(owner)
    {}

    void start(std::chrono::milliseconds interval) override
    {
        m_interval = std::max(interval, std::chrono::milliseconds(0));
        m_due = m_owner->m_now + m_interval;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    ManualTimers *m_owner;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_due{0};
    bool m_active = false;
};

namespace {
// Timers still running when their ManualTimers ends. In the program a running timer stays
// registered with the event loop until it fires, and so does whatever waits on it (a coroutine
// paused for a few seconds); virtual time just stops here. Kept in reach for the rest of the
// process, as the event loop keeps them, so the leak check sees what the program would: only
// waits that nothing can ever end.
QList<QPointer<QObject>> &stillRunningTimers()
{
    static QList<QPointer<QObject>> timers;
    return timers;
}

void manualTimersDrainEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
} // namespace

ManualTimers::ManualTimers()
{
    install();
}

void ManualTimers::install()
{
    AppTimer::setFactory([this](QObject *parent) {
        auto *timer = new Timer(this, parent);
        m_timers.append(timer);
        return timer;
    });
}

void ManualTimers::uninstall()
{
    AppTimer::setFactory({});
}

void ManualTimers::pinClock(QDateTime start)
{
    m_clockPinned = true;
    Clock::setSource([this, start] { return start.addMSecs(m_now.count()); });
}

ManualTimers::~ManualTimers()
{
    uninstall();
    if (m_clockPinned)
        Clock::reset();
    // Timers still alive keep their owner pointer; stop them so they never ask for it again.
    for (const auto &timer : m_timers) {
        if (!timer)
            continue;
        if (timer->m_active)
            stillRunningTimers().append(timer.data());
        timer->m_active = false;
    }
}

void ManualTimers::advance(std::chrono::milliseconds duration)
{
    const auto target = m_now + duration;
    manualTimersDrainEvents();
    for (;;) {
        Timer *next = nullptr;
        for (const auto &timer : m_timers) {
            if (timer && timer->m_active && timer->m_due <= target
                && (!next || timer->m_due < next->m_due))
                next = timer;
        }
        if (!next)
            break;
        m_now = next->m_due;
        if (next->isSingleShot())
            next->m_active = false;
        else
            next->m_due = m_now + std::max(next->m_interval, std::chrono::milliseconds(1));
        Q_EMIT next->timeout();
        manualTimersDrainEvents();
    }
    m_now = target;
    m_timers.removeAll(QPointer<Timer>());
}

int ManualTimers::activeCount() const
{
    int count = 0;
    for (const auto &timer : m_timers)
        count += timer && timer->m_active ? 1 : 0;
    return count;
}
