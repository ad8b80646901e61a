#include "services/net/http_reply_watch.h"

#include "utils/app_timer.h"

#include <QNetworkReply>
#include <QTimer>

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
    connect(reply, &QNetworkReply::finished, this, &HttpReplyWatch::onFinished);
    // Every sign of life restarts the stall clock: the connection coming up, the request going
    // out, and each part of the body sent or received.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, &HttpReplyWatch::noteMovement);
    connect(reply, &QNetworkReply::encrypted, this, &HttpReplyWatch::noteMovement);
    connect(reply, &QNetworkReply::uploadProgress, this, &HttpReplyWatch::onUploadProgress);
    connect(reply, &QNetworkReply::requestSent, this, &HttpReplyWatch::onSendingDone);
    connect(reply, &QNetworkReply::downloadProgress, this, &HttpReplyWatch::noteMovement);
    connect(reply, &QNetworkReply::readyRead, this, [this] {
        noteMovement();
        notifyWaiters();
    });
    m_connectTimer.start();

    if (requestTimeout) {
        m_requestTimer = AppTimer::create(this);
        m_requestTimer->setSingleShot(true);
        connect(m_requestTimer, &AppTimer::timeout, this, [this] { abortFor(m_requestTimedOut); });
        m_requestTimer->start(*requestTimeout);
    }

    m_stallTimer = AppTimer::create(this);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &AppTimer::timeout, this, [this] {
        m_stallLimitHit = m_stallLimitRunning;
        m_stallPhase = m_phase;
        abortFor(m_stalled);
    });
    m_headTimer = AppTimer::create(this);
    m_headTimer->setSingleShot(true);
    connect(m_headTimer, &AppTimer::timeout, this, [this] { abortFor(m_headTimedOut); });
    noteMovement();
}

HttpReplyWatch::~HttpReplyWatch()
{
    notifyWaiters();
}

void HttpReplyWatch::setPhaseLimits(std::optional<std::chrono::milliseconds> headTimeout,
                                    std::optional<std::chrono::milliseconds> bodyStallTimeout)
{
    m_headTimeout = headTimeout;
    m_bodyStallTimeout = bodyStallTimeout;
    if (m_phase == Phase::AwaitingHead && m_headTimeout) {
        m_stallTimer->stop();
        m_headTimer->start(*m_headTimeout);
    } else {
        noteMovement();
    }
}

std::optional<std::chrono::milliseconds> HttpReplyWatch::currentStallLimit() const
{
    if (m_phase == Phase::Body && m_bodyStallTimeout)
        return m_bodyStallTimeout;
    if (m_phase == Phase::AwaitingHead && m_headTimeout)
        return std::nullopt; // the head's own limit runs instead
    return m_stallTimeout;
}

void HttpReplyWatch::markConnected()
{
    m_connected = true;
    m_connectTimer.stop();
}

void HttpReplyWatch::noteMovement()
{
    if (m_finished)
        return;
    if (const auto limit = currentStallLimit()) {
        m_stallLimitRunning = *limit;
        m_stallTimer->start(*limit);
    }
}

void HttpReplyWatch::onUploadProgress(qint64 sent, qint64 total)
{
    noteMovement();
    if (total > 0 && sent >= total)
        onSendingDone();
}

void HttpReplyWatch::onSendingDone()
{
    if (m_phase != Phase::Sending) {
        noteMovement();
        return;
    }
    m_phase = Phase::AwaitingHead;
    // The head's own limit counts from the end of sending: a slow line that kept sending has
    // used none of it.
    if (m_headTimeout && !m_finished) {
        m_stallTimer->stop();
        m_headTimer->start(*m_headTimeout);
    } else {
        noteMovement();
    }
}

void HttpReplyWatch::onMetaData()
{
    markConnected();
    if (m_headReceived || !m_reply) {
        noteMovement();
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || replyIsFollowedRedirect(*m_reply, status.toInt())) {
        noteMovement();
        return;
    }
    m_headReceived = true;
    m_phase = Phase::Body;
    m_headTimer->stop();
    noteMovement();
    notifyWaiters();
}

void HttpReplyWatch::onFinished()
{
    m_connectTimer.stop();
    if (m_requestTimer)
        m_requestTimer->stop();
    m_stallTimer->stop();
    m_headTimer->stop();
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
    if (m_connectionTimedOut || m_requestTimedOut || m_stalled || m_headTimedOut)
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
    if (m_headTimedOut)
        return NetworkError::headTimedOut(*m_headTimeout, url);
    if (m_stalled) {
        switch (m_stallPhase) {
        case Phase::Sending:
            return NetworkError::stalled(m_stallLimitHit, url, QStringLiteral("while sending"));
        case Phase::AwaitingHead:
            return NetworkError::stalled(m_stallLimitHit, url,
                                         QStringLiteral("while waiting for the answer's head"));
        case Phase::Body:
            return NetworkError::stalled(m_stallLimitHit, url,
                                         QStringLiteral("while reading the answer's body"));
        }
    }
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
