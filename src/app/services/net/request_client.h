#pragma once

#include "services/net/http_request.h"
#include "services/net/http_response.h"
#include "services/net/http_streamed_response.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

// A client that sends requests and gives back answers whose body arrives as a stream. Every
// answer that arrives is handed back, whatever its status code; only a failed exchange throws,
// as a NetworkError.
class RequestClient
{
public:
    virtual ~RequestClient() = default;

    // Sends the request; completes once the answer's head has arrived.
    virtual QCoro::Task<std::unique_ptr<HttpStreamedResponse>> send(HttpRequest request) = 0;
    // Closes the client: later requests fail, idle connections go.
    virtual void close() = 0;
    // Opens a connection to the url's server (TLS set up as for a request) ahead of the first
    // request, which then finds it ready; sends nothing. A connection that fails leaves the
    // request to open its own. Does nothing by default.
    virtual void preconnect(const QUrl &url) { Q_UNUSED(url); }

    // Convenience requests through `send` that read the whole answer. A body text is sent as
    // UTF-8; a content type without a charset gets "charset=utf-8".
    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers = {},
                                  std::optional<std::chrono::milliseconds> timeout = {});
    QCoro::Task<HttpResponse> post(QUrl url, HttpHeaders headers = {},
                                   std::optional<QString> body = {},
                                   std::optional<std::chrono::milliseconds> timeout = {});

private:
    QCoro::Task<HttpResponse> sendAndRead(HttpRequest request);
};
