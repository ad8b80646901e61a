#include "services/net/json_exchange.h"

#include "services/core/app_settings.h"
#include "services/net/http_response.h"
#include "services/net/http_streamed_response.h"
#include "services/net/network_error.h"
#include "services/net/request_client.h"

QUrl JsonExchange::endpoint(const char *path)
{
    return QUrl(AppSettings::instance().apiBase() + QLatin1String(path));
}

QUrl JsonExchange::endpoint(const QString &path)
{
    return QUrl(AppSettings::instance().apiBase() + path);
}

QByteArray JsonExchange::dump(const ApiResult::Map &body)
{
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, ApiResult::Map::error_handler_t::replace));
}

namespace {

JsonExchange::Answer jsonExchangeAnswer(const HttpResponse &response, bool requireJson)
{
    JsonExchange::Answer answer;
    answer.status = response.statusCode;
    answer.body = response.body;
    if (requireJson) {
        answer.json = response.decodeJson();
    } else {
        answer.json = ApiResult::Map::parse(response.body.constBegin(), response.body.constEnd(),
                                            nullptr, false);
        if (answer.json.is_discarded())
            answer.json = nullptr;
    }
    return answer;
}

} // namespace

QCoro::Task<JsonExchange::Answer>
JsonExchange::post(RequestClient &client, QUrl url, HttpHeaders headers, ApiResult::Map body,
                   std::optional<std::chrono::milliseconds> timeout)
{
    // Through the client's own post, which names the charset of a JSON content type.
    const HttpResponse response = co_await client.post(std::move(url), std::move(headers),
                                                       QString::fromUtf8(dump(body)), timeout);
    co_return jsonExchangeAnswer(response, true);
}

QCoro::Task<JsonExchange::Answer>
JsonExchange::get(RequestClient &client, QUrl url, HttpHeaders headers,
                  std::optional<std::chrono::milliseconds> timeout)
{
    const HttpResponse response = co_await client.get(std::move(url), std::move(headers), timeout);
    co_return jsonExchangeAnswer(response, true);
}

QCoro::Task<JsonExchange::Answer> JsonExchange::exchange(RequestClient &client, HttpRequest request,
                                                         bool requireJson)
{
    const std::unique_ptr<HttpStreamedResponse> streamed = co_await client.send(std::move(request));
    const HttpResponse response = co_await streamed->readResponse();
    co_return jsonExchangeAnswer(response, requireJson);
}
