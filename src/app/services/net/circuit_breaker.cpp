#include "services/net/circuit_breaker.h"

#include "services/net/network_error_classifier.h"
#include "utils/app_timer.h"
#include "utils/clock.h"

#include <algorithm>

CircuitBreaker::CircuitBreaker(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{}

CircuitBreaker::~CircuitBreaker() = default;

std::chrono::milliseconds CircuitBreaker::computeOpenTimeout(int trips)
{
    // Doubling past the cap would overflow long before it mattered; stop at the cap.
    std::chrono::milliseconds duration = baseOpenDuration;
    for (int i = 0; i < trips && duration < maxOpenDuration; ++i)
        duration *= 2;
    return std::min(duration, maxOpenDuration);
}

CircuitBreakerOpenException CircuitBreaker::refusal() const
{
    return CircuitBreakerOpenException(m_name, m_openUntil.value_or(Clock::now()));
}

void CircuitBreaker::onSuccess()
{
    m_transientFailures = 0;
    m_systemicFailures = 0;
    if (m_state == CircuitState::closed)
        return;
    // Also a request that was started before the breaker opened closes it: the network works.
    m_consecutiveTrips = 0;
    m_openTimer.reset();
    m_openUntil.reset();
    m_state = CircuitState::closed;
    emitEvent(nullptr);
}

void CircuitBreaker::onFailure(std::exception_ptr error)
{
    if (m_state == CircuitState::halfOpen) {
        trip(error);
        return;
    }
    if (NetworkErrorClassifier::isSystemic(error)) {
        if (++m_systemicFailures >= systemicThreshold)
            trip(error);
        return;
    }
    if (NetworkErrorClassifier::isTransient(error)) {
        if (++m_transientFailures >= transientThreshold)
            trip(error);
    }
    // Anything else is neither counted nor resets the counts. The counts are reset only by a
    // success, so a request that was under way when the breaker opened can trip it again.
}

void CircuitBreaker::trip(std::exception_ptr error)
{
    m_state = CircuitState::open;
    const std::chrono::milliseconds openTime = computeOpenTimeout(m_consecutiveTrips);
    ++m_consecutiveTrips;
    m_openUntil = Clock::now().addMSecs(openTime.count());
    m_openTimer.reset(AppTimer::create(nullptr));
    m_openTimer->setSingleShot(true);
    connect(m_openTimer.get(), &AppTimer::timeout, this, [this] {
        // The timer is inside its own signal here: let it go later rather than now.
        if (m_openTimer)
            m_openTimer.release()->deleteLater();
        transitionToHalfOpen();
    });
    m_openTimer->start(openTime);
    emitEvent(error);
}

void CircuitBreaker::transitionToHalfOpen()
{
    if (m_state != CircuitState::open)
        return;
    m_openTimer.reset();
    m_state = CircuitState::halfOpen;
    m_openUntil.reset();
    emitEvent(nullptr);
}

void CircuitBreaker::onConnectivityChanged()
{
    if (m_state != CircuitState::open)
        return;
    m_openTimer.reset();
    transitionToHalfOpen();
}

void CircuitBreaker::emitEvent(std::exception_ptr error)
{
    CircuitBreakerEvent event;
    event.state = m_state;
    event.error = error;
    if (error)
        event.category = NetworkErrorClassifier::categorize(error);
    event.timestamp = Clock::now();
    // Listeners hear of the change after the step that made it, in the order of the changes.
    QMetaObject::invokeMethod(
        this, [this, event] { Q_EMIT events(event); }, Qt::QueuedConnection);
}
