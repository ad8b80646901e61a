#include "support/fake_breaker_clock.h"

#include <algorithm>

FakeBreakerClock::FakeBreakerClock(QDateTime start)
    : m_now(std::move(start))
{}

std::unique_ptr<QObject> FakeBreakerClock::startTimer(std::chrono::milliseconds delay,
                                                      std::function<void()> onTimeout)
{
    auto handle = std::make_unique<QObject>();
    m_pending.push_back({m_now.addMSecs(delay.count()), handle.get(), std::move(onTimeout)});
    return handle;
}

void FakeBreakerClock::advance(std::chrono::milliseconds by)
{
    const QDateTime target = m_now.addMSecs(by.count());
    while (true) {
        std::erase_if(m_pending, [](const Pending &p) { return p.handle.isNull(); });
        auto next =
            std::min_element(m_pending.begin(), m_pending.end(),
                             [](const Pending &a, const Pending &b) { return a.due < b.due; });
        if (next == m_pending.end() || next->due > target)
            break;
        m_now = next->due;
        auto onTimeout = std::move(next->onTimeout);
        m_pending.erase(next);
        onTimeout();
    }
    m_now = target;
}

int FakeBreakerClock::pendingTimers() const
{
    return int(std::count_if(m_pending.begin(), m_pending.end(),
                             [](const Pending &p) { return !p.handle.isNull(); }));
}
