#include "services/appointments/termin_service.h"
#include "services/core/request_profiles.h"

#include "services/api/api_service.h"
#include "services/appointments/termine_answer.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/http_client_factory.h"
#include "services/core/platform_identity.h"
#include "services/net/http_client.h"
#include "utils/service_holder.h"

#include <QUrlQuery>

TerminService &TerminService::instance()
{
    static auto *service = new TerminService();
    static const bool held =
        ServiceHolder::enter(QStringLiteral("TerminService"),
                             {QStringLiteral("ApiService"), QStringLiteral("DeviceKeyService")},
                             &TerminService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

TerminService::TerminService()
    : m_client(HttpClientFactory::createPinnedHttpClient())
{}

void TerminService::resetForTests()
{
    TerminService &service = instance();
    service.m_client = HttpClientFactory::createPinnedHttpClient();
    service.m_exchange = nullptr;
    service.m_sendLimit = sendLimit;
}

HttpHeaders TerminService::headers()
{
    HttpHeaders headers = RequestProfiles::json().with();
    if (const auto token = ApiService::instance().accessToken(); token && !token->isEmpty())
        headers.append({QByteArray("Authorization"), "Bearer " + token->toUtf8()});
    if (const auto deviceKey = DeviceKeyService::instance().deviceKey();
        deviceKey && !deviceKey->isEmpty())
        headers.append({QByteArray("X-Device-Key"), deviceKey->toUtf8()});
    return headers;
}

TerminService::Map TerminService::invalidServerResponse()
{
    return Map{{"success", false}, {"message", "Invalid server response"}};
}

QCoro::Task<TerminService::Map> TerminService::getMyTermine(QString filter)
{
    QUrl url = AppSettings::instance().apiUrl(myTerminePath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("filter"), filter);
    url.setQuery(query);
    co_return co_await withAuthRetry(QByteArrayLiteral("GET"), std::move(url), QByteArray());
}

QCoro::Task<TerminService::Map> TerminService::respondToTermin(qint64 terminId, QString response,
                                                               std::optional<QString> reason)
{
    Map body = Map::object();
    body["termin_id"] = terminId;
    body["response"] = response.toStdString();
    // Blanks around a typed reason mean nothing; a reason of blanks is none.
    if (const QString trimmed = reason.value_or(QString()).trimmed(); !trimmed.isEmpty())
        body["reason"] = trimmed.toStdString();
    QByteArray bytes = JsonExchange::dump(body);
    co_return co_await withAuthRetry(QByteArrayLiteral("POST"),
                                     AppSettings::instance().apiUrl(respondPath), std::move(bytes));
}

QCoro::Task<ServiceAnswer<TermineList>> TerminService::loadMyTermine(QString filter)
{
    co_return co_await serviceRead<TermineList>(getMyTermine(std::move(filter)),
                                                TermineAnswer::read);
}

QCoro::Task<ServiceAnswer<void>> TerminService::respond(qint64 terminId, QString response,
                                                        std::optional<QString> reason)
{
    co_return co_await serviceRead<void>(
        respondToTermin(terminId, std::move(response), std::move(reason)),
        TermineAnswer::readResponse);
}

QCoro::Task<JsonExchange::Answer> TerminService::sendOnce(QByteArray method, QUrl url,
                                                          QByteArray body)
{
    HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    // Built for each send, so a repeat after a refresh carries the new token.
    request.headers = headers();
    request.body = std::move(body);
    request.timeout = m_sendLimit;
    if (m_exchange) {
        const Exchange exchange = m_exchange;
        co_return co_await exchange(std::move(request));
    }
    // Held by the service for the life of the process.
    HttpClient *client = m_client.get();
    co_return co_await JsonExchange::exchange(*client, std::move(request),
                                              JsonExchange::Decode::Lenient);
}

QCoro::Task<TerminService::Map> TerminService::withAuthRetry(QByteArray method, QUrl url,
                                                             QByteArray body)
{
    JsonExchange::Answer answer = co_await sendOnce(method, url, body);
    if (answer.status == 401 && ApiService::instance().refreshToken()) {
        // Concurrent 401s share the one refresh that ApiService runs at a time.
        const bool refreshed = co_await ApiService::instance().refreshAccessToken();
        if (refreshed)
            answer = co_await sendOnce(std::move(method), std::move(url), std::move(body));
    }
    if (!answer.json.is_object())
        co_return invalidServerResponse();
    co_return std::move(answer.json);
}
