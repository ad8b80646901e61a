#include "services/net/json_exchange.h"

#include "services/net/http_response.h"
#include "services/net/http_streamed_response.h"
#include "services/net/network_error.h"
#include "services/net/request_client.h"

QByteArray JsonExchange::dump(const ApiResult::Map &body)
{
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, ApiResult::Map::error_handler_t::replace));
}

HttpRequest JsonExchange::jsonRequest(QUrl url, HttpHeaders headers, const ApiResult::Map &body,
                                      std::optional<std::chrono::milliseconds> timeout)
{
    return jsonRequest(std::move(url), std::move(headers), dump(body), timeout);
}

HttpRequest JsonExchange::jsonRequest(QUrl url, HttpHeaders headers, QByteArray body,
                                      std::optional<std::chrono::milliseconds> timeout)
{
    HttpRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.timeout = timeout;
    return request;
}

const ApiResult::Map &JsonExchange::object(const Answer &answer)
{
    if (!answer.json.is_object())
        throw NetworkError::format(QStringLiteral("the answer is not a JSON object"));
    return answer.json;
}

namespace {

JsonExchange::Answer jsonExchangeAnswer(const HttpResponse &response, JsonExchange::Decode decode)
{
    JsonExchange::Answer answer;
    answer.status = response.statusCode;
    answer.body = response.body;
    if (decode == JsonExchange::Decode::Strict) {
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
                   std::optional<std::chrono::milliseconds> timeout, Decode decode)
{
    const QString text = QString::fromUtf8(dump(body));
    const HttpResponse response =
        co_await client.post(std::move(url), std::move(headers), text, timeout);
    co_return jsonExchangeAnswer(response, decode);
}

QCoro::Task<JsonExchange::Answer>
JsonExchange::get(RequestClient &client, QUrl url, HttpHeaders headers,
                  std::optional<std::chrono::milliseconds> timeout, Decode decode)
{
    const HttpResponse response = co_await client.get(std::move(url), std::move(headers), timeout);
    co_return jsonExchangeAnswer(response, decode);
}

QCoro::Task<JsonExchange::Answer> JsonExchange::exchange(RequestClient &client, HttpRequest request,
                                                         Decode decode)
{
    const std::unique_ptr<HttpStreamedResponse> streamed = co_await client.send(std::move(request));
    const HttpResponse response = co_await streamed->readResponse();
    co_return jsonExchangeAnswer(response, decode);
}
