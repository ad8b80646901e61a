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
// lone surrogates), never thrown on. A failed exchange throws NetworkError; an answer whose
// body is not JSON throws NetworkError of the format kind, with its status in the text.
class JsonExchange
{
public:
    struct Answer
    {
        int status = 0;
        ApiResult::Map json;
        QByteArray body;
    };

    // The address of `path` (for example "/api/auth/get_profile.php") under the API base of
    // the settings, so development overrides move every client at once.
    static QUrl endpoint(const char *path);
    static QUrl endpoint(const QString &path);
    // The body as sent: compact, keys in their order, invalid UTF-8 replaced.
    static QByteArray dump(const ApiResult::Map &body);

    static QCoro::Task<Answer> post(RequestClient &client, QUrl url, HttpHeaders headers,
                                    ApiResult::Map body,
                                    std::optional<std::chrono::milliseconds> timeout = {});
    static QCoro::Task<Answer> get(RequestClient &client, QUrl url, HttpHeaders headers,
                                   std::optional<std::chrono::milliseconds> timeout = {});
    // Like `get` and `post`, for an answer that may be anything: `json` stays null when the
    // body is not JSON instead of throwing.
    static QCoro::Task<Answer> exchange(RequestClient &client, HttpRequest request,
                                        bool requireJson = true);
};
