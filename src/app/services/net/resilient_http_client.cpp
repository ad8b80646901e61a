#include "services/net/resilient_http_client.h"

#include "services/net/circuit_breaker.h"
#include "services/net/network_resilience.h"

ResilientHttpClient::ResilientHttpClient(std::unique_ptr<RequestClient> inner)
    : m_inner(std::move(inner))
{}

QCoro::Task<std::unique_ptr<HttpStreamedResponse>> ResilientHttpClient::send(HttpRequest request)
{
    // Held for the whole request, so a breaker replaced meanwhile (tests) is not pulled away.
    std::shared_ptr<CircuitBreaker> breaker = NetworkResilience::instance().sharedBreaker();
    std::function<QCoro::Task<std::unique_ptr<HttpStreamedResponse>>()> action =
        [this, request = std::move(request)]() { return m_inner->send(request); };
    co_return co_await breaker->execute(std::move(action));
}

void ResilientHttpClient::close()
{
    m_inner->close();
}

void ResilientHttpClient::preconnect(const QUrl &url)
{
    m_inner->preconnect(url);
}
