#pragma once

#include "services/net/http_client_timeouts.h"
#include "services/net/request_client.h"

#include <QPointer>
#include <QSslConfiguration>

#include <memory>

class QNetworkAccessManager;

// A connection client with its own pool of persistent connections, TLS trust and time-outs,
// and the request client over it. Each client has a QNetworkAccessManager of its own: a
// manager reuses a verified connection whatever the TLS settings of a later request say, so a
// shared one would let a pinned request ride on a connection verified against the system roots.
class HttpClient : public RequestClient
{
public:
    enum class Trust { Pinned, System };

    HttpClient(const QSslConfiguration &sslConfiguration, Trust trust,
               HttpClientTimeouts timeouts = {});
    ~HttpClient() override;

    // Follows at most 5 redirects, keeps connections alive, sends the body's length.
    QCoro::Task<std::unique_ptr<HttpStreamedResponse>> send(HttpRequest request) override;
    void close() override;
    void preconnect(const QUrl &url) override;

    Trust trust() const { return m_trust; }
    bool isPinned() const { return m_trust == Trust::Pinned; }
    HttpClientTimeouts timeouts() const { return m_timeouts; }
    const QSslConfiguration &sslConfiguration() const { return m_sslConfiguration; }

    static constexpr int maxRedirects = 5;

private:
    QSslConfiguration m_sslConfiguration;
    Trust m_trust;
    HttpClientTimeouts m_timeouts;
    // Gone once the application quits (see deleteNetworkManagerAtQuit).
    QPointer<QNetworkAccessManager> m_manager;
    bool m_closed = false;
};
