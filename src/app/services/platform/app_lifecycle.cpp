#include "services/platform/app_lifecycle.h"
#include "utils/service_holder.h"

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle *lifecycle = new AppLifecycle;
    static const bool held =
        ServiceHolder::enter(QStringLiteral("AppLifecycle"), {}, &AppLifecycle::resetForTests);
    Q_UNUSED(held);
    return *lifecycle;
}

void AppLifecycle::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void AppLifecycle::resetForTests()
{
    instance().m_state = State::Resumed;
}
