#pragma once

#include "services/net/circuit_state.h"
#include "services/net/network_error_category.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <exception>
#include <optional>

// One change of the breaker's state, as its listeners receive it.
struct CircuitBreakerEvent
{
    CircuitState state = CircuitState::closed;    // the state after the change
    std::exception_ptr error;                     // the failure that opened it; none otherwise
    std::optional<NetworkErrorCategory> category; // the error's category; none without error
    QDateTime timestamp;                          // local time at which the event was made

    // The error's text form, or an empty text when there is none.
    QString errorText() const;
};

Q_DECLARE_METATYPE(CircuitBreakerEvent)
