#include "services/net/http_streamed_response.h"

#include "services/net/http_reply_watch.h"
#include "services/net/network_error.h"

#include <QNetworkReply>

namespace {
NetworkError streamedResponseGone()
{
    return NetworkError(NetworkError::Kind::Socket,
                        QStringLiteral("SocketException: Connection aborted, the client was "
                                       "closed"));
}
} // namespace

HttpStreamedResponse::HttpStreamedResponse(QNetworkReply *reply, HttpReplyWatch *watch)
    : m_reply(reply)
    , m_watch(watch)
{
    m_statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        m_headers.append(pair);
    m_url = reply->url();
}

HttpStreamedResponse::~HttpStreamedResponse()
{
    if (!m_reply)
        return;
    if (!m_reply->isFinished())
        m_reply->abort();
    m_reply->deleteLater();
}

QByteArray HttpStreamedResponse::header(const QByteArray &name) const
{
    for (const auto &[field, value] : m_headers) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

qint64 HttpStreamedResponse::contentLength() const
{
    bool ok = false;
    const qint64 length = header("Content-Length").trimmed().toLongLong(&ok);
    return ok ? length : -1;
}

QCoro::Task<std::optional<QByteArray>> HttpStreamedResponse::nextChunk()
{
    while (true) {
        if (!m_reply || !m_watch)
            throw streamedResponseGone();
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_watch->isFinished()) {
            if (m_watch->failed())
                throw m_watch->error();
            co_return std::nullopt;
        }
        co_await m_watch->nextChange();
    }
}

QCoro::Task<QByteArray> HttpStreamedResponse::readAll()
{
    while (m_reply && m_watch && !m_watch->isFinished())
        co_await m_watch->nextChange();
    if (!m_reply || !m_watch)
        throw streamedResponseGone();
    if (m_watch->failed())
        throw m_watch->error();
    co_return m_reply->readAll();
}

QCoro::Task<HttpResponse> HttpStreamedResponse::readResponse()
{
    HttpResponse response;
    response.body = co_await readAll();
    response.statusCode = m_statusCode;
    response.headers = m_headers;
    response.url = m_url;
    co_return response;
}
