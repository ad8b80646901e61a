#include "services/net/circuit_breaker_event.h"

#include "utils/exception_text.h"

QString CircuitBreakerEvent::errorText() const
{
    return error ? exceptionText(error) : QString();
}
