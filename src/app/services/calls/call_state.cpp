#include "services/calls/call_state.h"

QString callStateName(CallState state)
{
    switch (state) {
    case CallState::idle:
        return QStringLiteral("CallState.idle");
    case CallState::calling:
        return QStringLiteral("CallState.calling");
    case CallState::ringing:
        return QStringLiteral("CallState.ringing");
    case CallState::connecting:
        return QStringLiteral("CallState.connecting");
    case CallState::inCall:
        break;
    }
    return QStringLiteral("CallState.inCall");
}
