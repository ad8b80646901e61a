#pragma once

#include "services/net/circuit_breaker_event.h"
#include "services/net/circuit_breaker_open_exception.h"
#include "services/net/circuit_state.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

class AppTimer;

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Stops the REST client from hammering a network that is failing. One systemic failure or three
// transient ones without a success in between open the breaker; while open it refuses requests
// at once. After the open time (60 s, doubling with every further trip in a row, at most 600 s),
// or at once when the connectivity changes, it half-opens and admits requests on trial: the
// first success closes it, the first failure opens it again. Any answer that arrives counts as
// a success, whatever its status: the breaker watches the network, not the server's mood.
class CircuitBreaker : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *defaultName = "api.kalvoroev";
    static constexpr int transientThreshold = 3;
    static constexpr int systemicThreshold = 1;
    static constexpr std::chrono::milliseconds baseOpenDuration = std::chrono::seconds(60);
    static constexpr std::chrono::milliseconds maxOpenDuration = std::chrono::seconds(600);

    // Time comes from Clock and the open timer from AppTimer, so tests run the open times
    // with ManualTimers and a pinned clock.
    explicit CircuitBreaker(const QString &name = QString::fromLatin1(defaultName),
                            QObject *parent = nullptr);
    ~CircuitBreaker() override;

    // Runs the action and books its outcome; refuses with CircuitBreakerOpenException without
    // running it while open. The action's own failure passes on unchanged after it was counted.
    template <typename T> QCoro::Task<T> execute(std::function<QCoro::Task<T>()> action);

    // The machine's connectivity changed: an open breaker half-opens at once.
    void onConnectivityChanged();

    QString name() const { return m_name; }
    CircuitState state() const { return m_state; }
    int transientFailures() const { return m_transientFailures; }
    int systemicFailures() const { return m_systemicFailures; }
    int consecutiveTrips() const { return m_consecutiveTrips; }
    std::optional<QDateTime> openUntil() const { return m_openUntil; }

    // The open time after `trips` trips in a row: 60 s × 2^trips, at most 600 s.
    static std::chrono::milliseconds computeOpenTimeout(int trips);

Q_SIGNALS:
    // Every change of state, delivered after the step that made it (never from inside execute).
    void events(const CircuitBreakerEvent &event);

private:
    CircuitBreakerOpenException refusal() const;
    void onSuccess();
    void onFailure(std::exception_ptr error);
    void trip(std::exception_ptr error);
    void transitionToHalfOpen();
    void emitEvent(std::exception_ptr error);

    QString m_name;
    CircuitState m_state = CircuitState::closed;
    int m_transientFailures = 0;
    int m_systemicFailures = 0;
    int m_consecutiveTrips = 0;
    std::unique_ptr<AppTimer> m_openTimer;
    std::optional<QDateTime> m_openUntil;
};

template <typename T> QCoro::Task<T> CircuitBreaker::execute(std::function<QCoro::Task<T>()> action)
{
    // The open time is not compared with the clock here: only the timer or a connectivity
    // change ends it.
    if (m_state == CircuitState::open)
        throw refusal();

    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await action();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            onSuccess();
            co_return;
        }
    } else {
        std::optional<T> result;
        try {
            result.emplace(co_await action());
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure) {
            onSuccess();
            co_return std::move(*result);
        }
    }
    onFailure(failure);
    std::rethrow_exception(failure);
}
