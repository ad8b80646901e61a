#include "services/net/request_client.h"

namespace {

// "application/json" becomes "application/json; charset=utf-8"; a charset given stays.
void requestClientAddCharset(HttpHeaders &headers)
{
    for (auto &[name, value] : headers) {
        if (name.compare("Content-Type", Qt::CaseInsensitive) != 0)
            continue;
        if (!value.toLower().contains("charset="))
            value += "; charset=utf-8";
        return;
    }
    headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8")));
}

} // namespace

QCoro::Task<HttpResponse> RequestClient::get(QUrl url, HttpHeaders headers,
                                             std::optional<std::chrono::milliseconds> timeout)
{
    HttpRequest request;
    request.method = "GET";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = timeout;
    co_return co_await sendAndRead(std::move(request));
}

QCoro::Task<HttpResponse> RequestClient::post(QUrl url, HttpHeaders headers,
                                              std::optional<QString> body,
                                              std::optional<std::chrono::milliseconds> timeout)
{
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.timeout = timeout;
    if (body) {
        request.body = body->toUtf8();
        requestClientAddCharset(request.headers);
    }
    co_return co_await sendAndRead(std::move(request));
}

QCoro::Task<HttpResponse> RequestClient::sendAndRead(HttpRequest request)
{
    std::unique_ptr<HttpStreamedResponse> response = co_await send(std::move(request));
    co_return co_await response->readResponse();
}
