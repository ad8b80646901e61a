#pragma once

#include "services/net/request_client.h"

#include <memory>

// The REST client's request client: every request passes the process's one circuit breaker
// (NetworkResilience), which sees it up to the arrival of the answer's head. A failure while the
// body is read afterwards reaches the caller without passing the breaker.
class ResilientHttpClient : public RequestClient
{
public:
    explicit ResilientHttpClient(std::unique_ptr<RequestClient> inner);

    // Fails at once with CircuitBreakerOpenException while the breaker is open.
    QCoro::Task<std::unique_ptr<HttpStreamedResponse>> send(HttpRequest request) override;
    void close() override;
    // Not a request: it does not pass the breaker.
    void preconnect(const QUrl &url) override;

    RequestClient &inner() const { return *m_inner; }

private:
    std::unique_ptr<RequestClient> m_inner;
};
