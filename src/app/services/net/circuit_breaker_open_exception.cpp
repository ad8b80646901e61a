#include "services/net/circuit_breaker_open_exception.h"

CircuitBreakerOpenException::CircuitBreakerOpenException(const QString &name,
                                                         const QDateTime &retryAfter)
    : NetworkError(Kind::BreakerOpen,
                   QStringLiteral("CircuitBreakerOpenException(%1, retry after %2)")
                       .arg(name, retryAfter.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))))
    , m_name(name)
    , m_retryAfter(retryAfter)
{}
