#pragma once

#include "services/net/http_request.h"
#include "services/net/http_response.h"

#include <QCoroTask>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkReply;
class HttpReplyWatch;

// An answer whose head has arrived and whose body is still coming. Owns the reply: dropping
// the response cancels whatever is left of the transfer.
class HttpStreamedResponse
{
public:
    HttpStreamedResponse(QNetworkReply *reply, HttpReplyWatch *watch);
    ~HttpStreamedResponse();
    HttpStreamedResponse(const HttpStreamedResponse &) = delete;
    HttpStreamedResponse &operator=(const HttpStreamedResponse &) = delete;

    int statusCode() const { return m_statusCode; }
    const HttpHeaders &headers() const { return m_headers; }
    QByteArray header(const QByteArray &name) const;
    // The declared length of the body, or -1 when none was declared.
    qint64 contentLength() const;
    QUrl url() const { return m_url; }

    // The next part of the body as it arrives; nullopt at its end. Throws a NetworkError when
    // the transfer breaks off.
    QCoro::Task<std::optional<QByteArray>> nextChunk();
    // The rest of the body. Throws a NetworkError when the transfer breaks off.
    QCoro::Task<QByteArray> readAll();
    // The whole answer, with the rest of the body.
    QCoro::Task<HttpResponse> readResponse();

private:
    QPointer<QNetworkReply> m_reply;
    QPointer<HttpReplyWatch> m_watch;
    int m_statusCode = 0;
    HttpHeaders m_headers;
    QUrl m_url;
};
