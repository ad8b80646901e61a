#include "services/net/breaker_clock.h"

#include "utils/clock.h"

#include <QTimer>

namespace {

class SystemBreakerClock final : public BreakerClock
{
public:
    QDateTime now() const override { return Clock::now(); }

    std::unique_ptr<QObject> startTimer(std::chrono::milliseconds delay,
                                        std::function<void()> onTimeout) override
    {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::CoarseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(onTimeout));
        timer->start(delay);
        return timer;
    }
};

} // namespace

std::shared_ptr<BreakerClock> BreakerClock::system()
{
    static const auto clock = std::make_shared<SystemBreakerClock>();
    return clock;
}
