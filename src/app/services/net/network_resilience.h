#pragma once

#include "services/net/circuit_breaker.h"
#include "services/net/circuit_breaker_event.h"
#include "services/platform/connectivity_kind.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class Connectivity;

// Holds the one circuit breaker of the process (in front of the REST client) and half-opens it
// when the machine's connectivity changes, so a user who fixes the network need not wait out
// the open time. Without a connectivity reader the breaker works on its timer alone.
class NetworkResilience : public QObject
{
    Q_OBJECT
public:
    static NetworkResilience &instance();

    // Reads the current connectivity (waiting at most 2 s) and then watches it for the life of
    // the process. Runs once; later calls return at once.
    QCoro::Task<> start();

    // The breaker, made on first use. The shared form keeps it alive across a request.
    CircuitBreaker &breaker();
    std::shared_ptr<CircuitBreaker> sharedBreaker();

    // Whether two connectivity reports name the same kinds.
    static bool setEquals(const QList<ConnectivityKind> &previous,
                          const QList<ConnectivityKind> &current);

    std::optional<QList<ConnectivityKind>> lastResults() const { return m_lastResults; }
    bool started() const { return m_started; }

    // Replaces the instance with a fresh one; for tests only.
    static void resetForTests();

Q_SIGNALS:
    // The breaker's events.
    void events(const CircuitBreakerEvent &event);

private:
    NetworkResilience() = default;
    void onConnectivityReport(const QList<ConnectivityKind> &kinds);

    std::shared_ptr<CircuitBreaker> m_breaker;
    std::shared_ptr<Connectivity> m_reader;
    std::optional<QList<ConnectivityKind>> m_lastResults;
    bool m_started = false;
};
