#include "services/net/http_client.h"

#include "services/net/http_reply_watch.h"
#include "services/net/multipart_body_device.h"
#include "services/net/network_error.h"
#include "services/net/one_shot_body.h"
#include "utils/network_manager_shutdown.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace {
// Methods a repeat cannot harm; Qt may send these again after a connection broke.
bool httpMethodIsIdempotent(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS" || method == "PUT"
           || method == "DELETE" || method == "TRACE";
}
} // namespace

HttpClient::HttpClient(const QSslConfiguration &sslConfiguration, Trust trust,
                       HttpClientTimeouts timeouts)
    : m_sslConfiguration(sslConfiguration)
    , m_trust(trust)
    , m_timeouts(timeouts)
    , m_manager(new QNetworkAccessManager())
{
    deleteNetworkManagerAtQuit(m_manager);
}

HttpClient::~HttpClient()
{
    delete m_manager.data();
}

void HttpClient::close()
{
    m_closed = true;
    if (m_manager)
        m_manager->clearConnectionCache();
}

void HttpClient::preconnect(const QUrl &url)
{
    if (m_closed || !m_manager)
        return;
    if (url.scheme() == QLatin1String("http")) {
        m_manager->connectToHost(url.host(), quint16(url.port(80)));
        return;
    }
    // The manager's own pool keeps the connection for the request; without HTTP/2 in the offer,
    // as every request of this client goes over HTTP/1.1.
    QSslConfiguration configuration = m_sslConfiguration;
    QList<QByteArray> protocols = configuration.allowedNextProtocols();
    protocols.removeAll(QSslConfiguration::ALPNProtocolHTTP2);
    configuration.setAllowedNextProtocols(protocols);
    m_manager->connectToHostEncrypted(url.host(), quint16(url.port(443)), configuration);
}

QCoro::Task<std::unique_ptr<HttpStreamedResponse>> HttpClient::send(HttpRequest request)
{
    if (m_closed || !m_manager) {
        throw NetworkError(NetworkError::Kind::HttpProtocol,
                           QStringLiteral("HTTP error: the client is already closed: ")
                               + request.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    }

    QNetworkRequest networkRequest(request.url);
    networkRequest.setSslConfiguration(m_sslConfiguration);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(maxRedirects);
    // HTTP/1.1 only: every request on a connection then reports when it was sent, which is
    // where the connection time-out ends; a reused HTTP/2 connection reports nothing until the
    // answer and a slow answer would pass for a connection that never came up.
    networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The pool keeps an idle connection for the idle time-out, then closes it.
    const auto idleSeconds = std::max<qint64>(
        1, std::chrono::duration_cast<std::chrono::seconds>(m_timeouts.idleTimeout).count());
    networkRequest.setAttribute(QNetworkRequest::ConnectionCacheExpiryTimeoutSecondsAttribute,
                                int(idleSeconds));
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    QPointer<MultipartBodyDevice> form;
    if (request.multipart || !httpMethodIsIdempotent(request.method)) {
        // Sent once: a connection that breaks before the answer fails the request rather than
        // repeating it behind the caller's back (an upload, too, may already have been taken).
        // A form's files are read while it goes out, never gathered in memory first.
        QIODevice *body = nullptr;
        if (request.multipart) {
            networkRequest.setRawHeader("Content-Type", request.multipart->contentType);
            form = new MultipartBodyDevice(request.multipart);
            body = form;
        } else {
            body = new OneShotBody(request.body);
        }
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        reply = m_manager->sendCustomRequest(networkRequest, request.method, body);
        body->setParent(reply);
    } else if (request.method == "HEAD") {
        // As a custom verb Qt would wait for the body that the answer's length announces.
        reply = m_manager->head(networkRequest);
    } else if (request.body.isEmpty()) {
        reply = m_manager->sendCustomRequest(networkRequest, request.method);
    } else {
        reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    }
    QPointer<HttpReplyWatch> watch = new HttpReplyWatch(reply, m_timeouts.connectionTimeout,
                                                        request.timeout, request.stallTimeout);
    if (request.headTimeout || request.bodyStallTimeout)
        watch->setPhaseLimits(request.headTimeout, request.bodyStallTimeout);
    QPointer<QNetworkReply> guard(reply);

    while (watch && !watch->headReceived() && !watch->isFinished())
        co_await watch->nextChange();

    if (!guard || !watch) {
        throw NetworkError(NetworkError::Kind::Socket,
                           QStringLiteral("SocketException: Connection aborted, the client was "
                                          "closed"));
    }
    if (watch->isFinished() && watch->failed()) {
        if (form && form->failed()) {
            // A file of the form changed while it went out: the user's file failed, not the
            // network (and the breaker must not count it).
            const std::string text = form->errorString().toStdString();
            reply->deleteLater();
            throw std::runtime_error(text);
        }
        const NetworkError error = watch->error();
        reply->deleteLater();
        throw error;
    }
    co_return std::make_unique<HttpStreamedResponse>(reply, watch.data());
}
