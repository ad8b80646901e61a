#include "services/net/circuit_state.h"

QString circuitStateName(CircuitState state)
{
    switch (state) {
    case CircuitState::closed:
        return QStringLiteral("closed");
    case CircuitState::open:
        return QStringLiteral("open");
    case CircuitState::halfOpen:
        return QStringLiteral("halfOpen");
    }
    return QStringLiteral("closed");
}

QString circuitStateText(CircuitState state)
{
    return QStringLiteral("CircuitState.") + circuitStateName(state);
}
