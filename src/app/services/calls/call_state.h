#pragma once

#include <QMetaType>
#include <QString>

// Where the call engine stands: no call, an outgoing call being set up, an incoming offer
// waiting for the member, an accepted offer being set up, media flowing.
enum class CallState { idle, calling, ringing, connecting, inCall };

// "CallState.idle", "CallState.inCall", ... as the log writes them.
QString callStateName(CallState state);

Q_DECLARE_METATYPE(CallState)
