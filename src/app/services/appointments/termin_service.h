#pragma once

#include "services/appointments/termin.h"
#include "services/appointments/termine_list.h"
#include "services/net/json_exchange.h"
#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HttpClient;

// The member's client of the appointment endpoints: lists the member's appointments by filter
// (TermineAnswer reads the list) and sends the member's answer to one. Answers are handed back
// as the decoded JSON object whatever the status; a body that is not a JSON object becomes
// {"success": false, "message": "Invalid server response"}. A 401 is answered by one token
// refresh and one more send. Transport failures and time-outs reach the caller as NetworkError.
//
// Its own pinned client, no circuit breaker: the page and the dashboard's count handle the
// failures themselves.
class TerminService
{
public:
    using Map = nlohmann::ordered_json;
    // One send of a built request (the client's exchange, or a test's script).
    using Exchange = std::function<QCoro::Task<JsonExchange::Answer>(HttpRequest request)>;

    static constexpr const char *myTerminePath = "/api/termine/my_termine.php";
    static constexpr const char *respondPath = "/api/termine/respond.php";

    static constexpr const char *filterUpcoming = "upcoming";
    static constexpr const char *filterPast = "past";
    static constexpr const char *filterAll = "all";

    // Each send as a whole, from the request to the last byte of the answer.
    static constexpr std::chrono::milliseconds sendLimit{15000};

    static TerminService &instance();

    // GET with the query "filter"; the answer carries "termine" and "pending_count".
    QCoro::Task<Map> getMyTermine(QString filter = QString::fromLatin1(filterUpcoming));
    // POST {"termin_id", "response", "reason"}; "reason" trimmed, only when one is given. The
    // answer is done when its "success" is the JSON boolean true.
    QCoro::Task<Map> respondToTermin(qint64 terminId, QString response,
                                     std::optional<QString> reason = std::nullopt);

    // The same two, each answer read once (TermineAnswer::read, TermineAnswer::readResponse):
    // the value, or the refusal or failure.
    QCoro::Task<ServiceAnswer<TermineList>> loadMyTermine(QString filter);
    QCoro::Task<ServiceAnswer<void>> respond(qint64 terminId, QString response,
                                             std::optional<QString> reason);

    // "Content-Type", "User-Agent", then "Authorization" when an access token is held and
    // "X-Device-Key" when the device key is known; read anew for every send.
    static HttpHeaders headers();
    // The answer given for a body that is not a JSON object.
    static Map invalidServerResponse();

    // Test seams: a fresh pinned client for the current trust settings, the production limit
    // and no script; a shorter limit; the sends answered by a script instead of the network.
    static void resetForTests();
    void setSendLimitForTests(std::chrono::milliseconds limit) { m_sendLimit = limit; }
    void setExchangeForTests(Exchange exchange) { m_exchange = std::move(exchange); }

private:
    TerminService();

    QCoro::Task<Map> withAuthRetry(QByteArray method, QUrl url, QByteArray body);
    QCoro::Task<JsonExchange::Answer> sendOnce(QByteArray method, QUrl url, QByteArray body);

    std::unique_ptr<HttpClient> m_client;
    Exchange m_exchange;
    std::chrono::milliseconds m_sendLimit = sendLimit;
};
