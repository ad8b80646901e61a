#include "services/net/http_reply_watch.h"

#include <QNetworkReply>

namespace {

// Errors Qt sets for an answer that arrived with a 4xx or 5xx status: an answer all the same.
bool replyErrorIsStatusOnly(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    if (error == QNetworkReply::ContentReSendError)
        return false; // a request that could not be repeated, whatever status came before
    return (code >= QNetworkReply::ContentAccessDenied
            && code <= QNetworkReply::UnknownContentError)
           || error == QNetworkReply::ProtocolInvalidOperationError
           || (code >= QNetworkReply::InternalServerError
               && code <= QNetworkReply::UnknownServerError);
}

bool replyIsFollowedRedirect(const QNetworkReply &reply, int status)
{
    switch (status) {
    case 301:
    case 302:
    case 303:
    case 307:
    case 308:
        return reply.hasRawHeader("Location");
    default:
        return false;
    }
}

} // namespace

HttpReplyWatch::HttpReplyWatch(QNetworkReply *reply, std::chrono::milliseconds connectionTimeout,
                               std::optional<std::chrono::milliseconds> requestTimeout,
                               std::optional<std::chrono::milliseconds> stallTimeout)
    : QObject(reply)
    , m_reply(reply)
    , m_requestTimeout(requestTimeout)
    , m_stallTimeout(stallTimeout)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(connectionTimeout);
    connect(&m_connectTimer, &QTimer::timeout, this, [this] { abortFor(m_connectionTimedOut); });
    // A request queued behind others gets the whole connection time once its own connection
    // attempt begins.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] {
        if (!m_connected)
            m_connectTimer.start();
    });
    connect(reply, &QNetworkReply::encrypted, this, &HttpReplyWatch::markConnected);
    connect(reply, &QNetworkReply::requestSent, this, &HttpReplyWatch::markConnected);
    connect(reply, &QNetworkReply::sslErrors, this,
            [this](const QList<QSslError> &errors) { m_sslErrors += errors; });
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpReplyWatch::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &HttpReplyWatch::notifyWaiters);
    connect(reply, &QNetworkReply::finished, this, &HttpReplyWatch::onFinished);
    m_connectTimer.start();

    if (requestTimeout) {
        m_requestTimer.setSingleShot(true);
        connect(&m_requestTimer, &QTimer::timeout, this, [this] { abortFor(m_requestTimedOut); });
        m_requestTimer.start(*requestTimeout);
    }

    if (stallTimeout) {
        m_stallTimer.setSingleShot(true);
        m_stallTimer.setInterval(*stallTimeout);
        connect(&m_stallTimer, &QTimer::timeout, this, [this] { abortFor(m_stalled); });
        // Every sign of life restarts the clock: the connection coming up, the request going
        // out, and each part of the body sent or received.
        connect(reply, &QNetworkReply::socketStartedConnecting, this,
                &HttpReplyWatch::noteMovement);
        connect(reply, &QNetworkReply::encrypted, this, &HttpReplyWatch::noteMovement);
        connect(reply, &QNetworkReply::uploadProgress, this, &HttpReplyWatch::noteMovement);
        connect(reply, &QNetworkReply::requestSent, this, &HttpReplyWatch::noteMovement);
        connect(reply, &QNetworkReply::metaDataChanged, this, &HttpReplyWatch::noteMovement);
        connect(reply, &QNetworkReply::downloadProgress, this, &HttpReplyWatch::noteMovement);
        m_stallTimer.start();
    }
}

HttpReplyWatch::~HttpReplyWatch()
{
    notifyWaiters();
}

void HttpReplyWatch::markConnected()
{
    m_connected = true;
    m_connectTimer.stop();
}

void HttpReplyWatch::noteMovement()
{
    if (!m_finished)
        m_stallTimer.start();
}

void HttpReplyWatch::onMetaData()
{
    markConnected();
    if (m_headReceived || !m_reply)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || replyIsFollowedRedirect(*m_reply, status.toInt()))
        return;
    m_headReceived = true;
    notifyWaiters();
}

void HttpReplyWatch::onFinished()
{
    m_connectTimer.stop();
    m_requestTimer.stop();
    m_stallTimer.stop();
    if (!m_headReceived && m_reply && !failed()) {
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        m_headReceived = status.isValid();
    }
    m_finished = true;
    notifyWaiters();
}

void HttpReplyWatch::abortFor(bool &reason)
{
    if (m_finished || !m_reply)
        return;
    reason = true;
    m_reply->abort(); // emits finished at once
}

bool HttpReplyWatch::failed() const
{
    if (m_connectionTimedOut || m_requestTimedOut || m_stalled)
        return true;
    if (!m_reply)
        return true;
    const QNetworkReply::NetworkError error = m_reply->error();
    if (error == QNetworkReply::NoError)
        return false;
    const bool answered = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    return !(answered && replyErrorIsStatusOnly(error));
}

NetworkError HttpReplyWatch::error() const
{
    if (!m_reply)
        return NetworkError(NetworkError::Kind::Socket,
                            QStringLiteral("SocketException: Connection aborted, the client "
                                           "was closed"));
    const QUrl url = m_reply->request().url();
    if (m_requestTimedOut)
        return NetworkError::timedOut(*m_requestTimeout, url);
    if (m_stalled)
        return NetworkError::stalled(*m_stallTimeout, url);
    if (m_connectionTimedOut)
        return NetworkError::connectionTimedOut(url);
    return NetworkError::fromReply(*m_reply, m_sslErrors, m_headReceived);
}

void HttpReplyWatch::notifyWaiters()
{
    // Resume from the event loop, never inside the reply's own signal: the resumed code may
    // drop the reply or the whole client.
    for (std::coroutine_handle<> handle : std::exchange(m_waiters, {}))
        QTimer::singleShot(0, [handle] { handle.resume(); });
}
