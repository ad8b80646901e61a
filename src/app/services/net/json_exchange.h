#pragma once

#include "services/net/api_result.h"
#include "services/net/http_request.h"

#include <QCoroTask>
#include <QUrl>

#include <chrono>
#include <optional>

class RequestClient;

// One JSON request and its decoded answer, for every client of the backend's PHP endpoints.
// It only sends and decodes: what counts as success is each client's own rule, since the
// endpoints disagree (some answer 201, some say "success":1, some only a status).
//
// The body is dumped with invalid UTF-8 replaced (text typed or pasted by the user may hold
// lone surrogates), never thrown on. A failed exchange throws NetworkError. The answer is read
// strictly (a body that is not JSON throws NetworkError of the format kind) or leniently (such a
// body leaves `json` null), as the caller asks.
class JsonExchange
{
public:
    struct Answer
    {
        int status = 0;
        ApiResult::Map json;
        QByteArray body;
    };

    enum class Decode {
        Strict,  // the body must be JSON
        Lenient, // anything goes; `json` stays null when the body is not JSON
    };

    // The body as sent: compact, keys in their order, invalid UTF-8 replaced.
    static QByteArray dump(const ApiResult::Map &body);
    // A POST of `body` with exactly the given headers (no charset is added to the content
    // type), for endpoints whose clients have always sent it that way.
    static HttpRequest jsonRequest(QUrl url, HttpHeaders headers, const ApiResult::Map &body,
                                   std::optional<std::chrono::milliseconds> timeout = {});
    // The same for a body already dumped.
    static HttpRequest jsonRequest(QUrl url, HttpHeaders headers, QByteArray body,
                                   std::optional<std::chrono::milliseconds> timeout = {});

    // Through the client's own post and get: a JSON content type gets "charset=utf-8".
    static QCoro::Task<Answer> post(RequestClient &client, QUrl url, HttpHeaders headers,
                                    ApiResult::Map body,
                                    std::optional<std::chrono::milliseconds> timeout = {},
                                    Decode decode = Decode::Strict);
    static QCoro::Task<Answer> get(RequestClient &client, QUrl url, HttpHeaders headers,
                                   std::optional<std::chrono::milliseconds> timeout = {},
                                   Decode decode = Decode::Strict);
    // Any request as built (multipart forms, `jsonRequest`).
    static QCoro::Task<Answer> exchange(RequestClient &client, HttpRequest request,
                                        Decode decode = Decode::Strict);

    // The answer's JSON when it is an object; throws NetworkError of the format kind otherwise.
    static const ApiResult::Map &object(const Answer &answer);
};
