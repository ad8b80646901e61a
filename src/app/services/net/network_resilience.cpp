#include "services/net/network_resilience.h"

#include "services/platform/connectivity.h"
#include "services/platform/platform_registry.h"
#include "utils/console.h"
#include "utils/coro/wait_at_most.h"
#include "utils/service_holder.h"

#include <QPointer>

using namespace std::chrono_literals;

namespace {
NetworkResilience *s_networkResilience = nullptr;
}

NetworkResilience &NetworkResilience::instance()
{
    if (!s_networkResilience) {
        s_networkResilience = new NetworkResilience();
        ServiceHolder::enter(QStringLiteral("NetworkResilience"), {},
                             &NetworkResilience::resetForTests);
    }
    return *s_networkResilience;
}

void NetworkResilience::resetForTests()
{
    delete s_networkResilience;
    s_networkResilience = new NetworkResilience();
}

CircuitBreaker &NetworkResilience::breaker()
{
    return *sharedBreaker();
}

std::shared_ptr<CircuitBreaker> NetworkResilience::sharedBreaker()
{
    if (!m_breaker) {
        m_breaker = std::make_shared<CircuitBreaker>();
        connect(m_breaker.get(), &CircuitBreaker::events, this, &NetworkResilience::events);
    }
    return m_breaker;
}

bool NetworkResilience::setEquals(const QList<ConnectivityKind> &previous,
                                  const QList<ConnectivityKind> &current)
{
    if (previous.size() != current.size())
        return false;
    for (ConnectivityKind kind : current) {
        if (!previous.contains(kind))
            return false;
    }
    return true;
}

QCoro::Task<> NetworkResilience::start()
{
    if (m_started)
        co_return;
    m_started = true;

    std::shared_ptr<Connectivity> reader = PlatformRegistry::instance().find<Connectivity>();
    if (!reader) {
        Console::line("NetworkResilience",
                      QStringLiteral("no connectivity reader; the circuit breaker half-opens on "
                                     "its timer only"));
        co_return;
    }
    m_reader = reader;

    QPointer<NetworkResilience> self(this);
    // A reader that hangs or fails leaves the last results unknown; the watch starts anyway.
    std::function<QCoro::Task<QList<ConnectivityKind>>()> check = [reader] {
        return reader->checkConnectivity();
    };
    auto outcome = co_await waitAtMost<QList<ConnectivityKind>>(std::move(check), 2s);
    if (!self)
        co_return;
    if (outcome.status == WaitStatus::Done)
        m_lastResults = *outcome.value;

    connect(reader.get(), &Connectivity::connectivityChanged, this,
            &NetworkResilience::onConnectivityReport);
}

void NetworkResilience::onConnectivityReport(const QList<ConnectivityKind> &kinds)
{
    const bool changed = !m_lastResults || !setEquals(*m_lastResults, kinds);
    m_lastResults = kinds;
    if (changed)
        breaker().onConnectivityChanged();
}
