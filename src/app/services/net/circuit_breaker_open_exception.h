#pragma once

#include "services/net/network_error.h"

#include <QDateTime>

// Thrown instead of sending while the breaker is open. Its text names the breaker and the time
// at which it will let requests through on trial again.
class CircuitBreakerOpenException : public NetworkError
{
public:
    CircuitBreakerOpenException(const QString &name, const QDateTime &retryAfter);

    QString name() const { return m_name; }
    QDateTime retryAfter() const { return m_retryAfter; }

private:
    QString m_name;
    QDateTime m_retryAfter;
};
