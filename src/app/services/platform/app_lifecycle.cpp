#include "services/platform/app_lifecycle.h"

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle *lifecycle = new AppLifecycle;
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
