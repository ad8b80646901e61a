#include "utils/app_timer.h"

#include <QTimer>

namespace {

class QtAppTimer final : public AppTimer
{
public:
    explicit QtAppTimer(QObject *parent)
        : AppTimer(parent)
        , m_timer(new QTimer(this))
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &AppTimer::timeout);
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_timer->setSingleShot(isSingleShot());
        m_timer->start(interval);
    }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer *m_timer;
};

AppTimer::Factory &appTimerFactory()
{
    static AppTimer::Factory factory;
    return factory;
}

} // namespace

AppTimer *AppTimer::create(QObject *parent)
{
    if (const auto &factory = appTimerFactory())
        return factory(parent);
    return new QtAppTimer(parent);
}

void AppTimer::singleShot(std::chrono::milliseconds delay, QObject *context,
                          std::function<void()> action)
{
    // Owned by the context, so it dies with it and never fires into a deleted object.
    AppTimer *timer = create(context);
    timer->setSingleShot(true);
    connect(timer, &AppTimer::timeout, timer, [timer, action = std::move(action)] {
        timer->deleteLater();
        action();
    });
    timer->start(delay);
}

void AppTimer::setFactory(Factory factory)
{
    appTimerFactory() = std::move(factory);
}
