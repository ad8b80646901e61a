#include "widgets/kit/route_closed.h"

#include "widgets/kit/navigator.h"
#include "widgets/kit/still_shown.h"

#include <QCoroSignal>
#include <QPointer>
#include <QWidget>

#include <memory>

QCoro::Task<> RouteClosed::wait(QWidget *route)
{
    QPointer<QWidget> watched(route);
    if (!watched || StillShown::isClosed(watched))
        co_return;
    // The watcher belongs to this coroutine, so the wake-up reaches it even when the route
    // and its navigator are deleted.
    std::unique_ptr<RouteClosed> watcher(new RouteClosed());
    RouteClosed *raw = watcher.get();
    connect(watched, &QObject::destroyed, raw, [raw] { raw->fire(); });
    if (Navigator *navigator = Navigator::of(watched)) {
        connect(navigator, &Navigator::stackChanged, raw, [raw, watched] {
            if (!watched || StillShown::isClosed(watched))
                raw->fire();
        });
    }
    co_await qCoro(raw, &RouteClosed::closed);
}

void RouteClosed::fire()
{
    if (m_fired)
        return;
    m_fired = true;
    Q_EMIT closed();
}
