#pragma once

#include "services/api/personal_data_update.h"
#include "services/api/profile_update.h"
#include "services/net/http_request.h"
#include "services/net/json_exchange.h"
#include "utils/coro/shared_result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class HttpResponse;
class ResilientHttpClient;

// The REST client for the member's own data. Holds the member's access and refresh tokens
// (kept in the secure key store), builds the common headers anew for every request and sends
// JSON to the backend's PHP endpoints through the breaker-guarded pinned client.
//
// Every operation answers the decoded JSON object of the response body (the "result map"),
// whatever the status code; read it with ApiResult. The operations documented as "caught"
// never fail: they log the failure under "API" and answer {"success": false, "message": ...}.
// All others pass failures to the caller: NetworkError (a body that is not a JSON object is
// one of the format kind), CircuitBreakerOpenException, and key-store errors.
class ApiService
{
public:
    using Map = nlohmann::ordered_json;

    static ApiService &instance();

    // Start-up: checks the device with the server and, when that succeeds, loads the tokens.
    QCoro::Task<bool> initialize();
    QCoro::Task<> loadTokens();
    // Stores both tokens, then keeps them for the following requests. A key-store failure
    // reaches the caller and leaves the tokens as they were.
    QCoro::Task<> saveTokens(QString accessToken, QString refreshToken, QString mitgliedernummer);
    QCoro::Task<> clearTokens();
    // Forgets the tokens; sends nothing.
    QCoro::Task<> logout();
    // Runs the listener whenever tokens were stored for a member (a sign-in, perhaps of
    // another member) or forgotten (a sign-out, a refresh answered 401), so that what is kept
    // in memory for the member before goes with them. Listeners stay for the process.
    void addSessionListener(std::function<void()> listener);
    // True when a new access token is in place. Concurrent callers share one request. A 401
    // answer clears both tokens. Never fails.
    QCoro::Task<bool> refreshAccessToken();

    // "Content-Type", "User-Agent", "X-Device-Key" when the device key is known and
    // "Authorization" when an access token is known, in this order.
    HttpHeaders headers() const;

    std::optional<QString> accessToken() const { return m_accessToken; }
    std::optional<QString> refreshToken() const { return m_refreshToken; }

    // Sign-in and member records: each limited to requestLimit as a whole.
    QCoro::Task<Map> requestLoginApproval(QString mitgliedernummer); // caught
    // The same login request with its failure thrown to the caller (the sign-in tells a
    // time-out from other failures).
    QCoro::Task<Map> sendLoginRequest(QString mitgliedernummer);
    QCoro::Task<Map> checkApprovalStatus(QString requestToken); // caught
    QCoro::Task<Map> getProfile(QString mitgliedernummer);
    QCoro::Task<Map> getAccountStatus(QString mitgliedernummer);
    QCoro::Task<Map> getMyDevices();
    QCoro::Task<Map> getMySessions();
    QCoro::Task<Map> revokeMySession(qint64 sessionId);
    QCoro::Task<Map> changeEmail(QString mitgliedernummer, QString newEmail, QString password);
    QCoro::Task<Map> updateProfile(ProfileUpdate fields);
    QCoro::Task<Map> getMyDokumente();
    QCoro::Task<Map> downloadMyDokument(qint64 id);
    QCoro::Task<Map> acceptDocument(int stufe);
    QCoro::Task<Map> getMyVerwarnungen();
    QCoro::Task<Map> getMyVerifizierung();
    QCoro::Task<Map> updatePersonalData(PersonalDataUpdate fields);
    QCoro::Task<Map> updateFinanzielleSituation(QString finanzielleSituation);
    QCoro::Task<Map> updateZahlungsdaten(QString zahlungsmethode, std::optional<int> zahlungstag);
    QCoro::Task<Map> updateMitgliedschaftsbeginn(QString option, std::optional<QString> datum);
    // Multipart, over a client of its own with the system's trust; not through the breaker.
    QCoro::Task<Map> uploadLeistungsbescheid(QString filePath);

    // Chat, logs, problem reports, changelog and heartbeat.
    QCoro::Task<Map> startChat(QString mitgliedernummer);
    QCoro::Task<Map> getSupportStatus();
    QCoro::Task<Map> getChatMessages(qint64 conversationId, QString mitgliedernummer);
    QCoro::Task<Map> sendChatMessage(qint64 conversationId, QString mitgliedernummer,
                                     QString message);
    QCoro::Task<Map> markMessagesRead(qint64 conversationId, QList<qint64> messageIds,
                                      QString mitgliedernummer); // caught
    QCoro::Task<Map> reactToMessage(qint64 conversationId, qint64 messageId,
                                    QString mitgliedernummer, QString reaction);
    QCoro::Task<Map> uploadChatAttachments(qint64 conversationId, QStringList filePaths,
                                           std::optional<QString> message,
                                           QString mitgliedernummer); // caught
    QCoro::Task<Map> downloadChatAttachment(qint64 attachmentId,
                                            QString mitgliedernummer); // caught
    QCoro::Task<Map> pushLogs(QString deviceId, Map logs, QString machineName,
                              QString mitgliedernummer, QString platform); // caught
    // Caught, and limited to 15 s as a whole (the request itself runs on).
    QCoro::Task<Map> submitBugReport(QString description);
    // Caught; a status other than 200 answers {"success": false, "error": "... : status"}.
    QCoro::Task<Map> getChangelog();
    QCoro::Task<Map> sendHeartbeat(QString mitgliedernummer, std::optional<QString> connectionType,
                                   std::optional<int> latencyMs,
                                   std::optional<QString> networkQuality);

    // A member-data operation or the login request that has not completed by then ends as a
    // time-out. (Uploads are bounded by the stall limit instead: their length is the user's.)
    static constexpr std::chrono::milliseconds requestLimit{30000};

    // What this client takes from an answer: the decoded JSON object, whatever the status (the
    // server says in it what went wrong). Anything but an object throws NetworkError of the
    // format kind.
    static Map resultMap(const JsonExchange::Answer &answer);
    // The new access token of a refresh answer: status 200, "success" and a text "token". (A 401
    // is the other answer that counts: it ends the session.)
    static std::optional<QString> refreshedToken(const JsonExchange::Answer &answer);

    static constexpr std::chrono::milliseconds bugReportLimit{15000};
    // The refresh is shared by every caller that waits for a new token; a server that takes
    // the request and never answers must not hold them all for ever.
    static constexpr std::chrono::milliseconds refreshLimit{15000};

    // Test seams: a fresh client for the current trust settings and no tokens; shorter limits.
    static void resetForTests();
    void setBugReportLimitForTests(std::chrono::milliseconds limit) { m_bugReportLimit = limit; }
    void setRefreshLimitForTests(std::chrono::milliseconds limit) { m_refreshLimit = limit; }
    void setRequestLimitForTests(std::chrono::milliseconds limit) { m_requestLimit = limit; }

private:
    ApiService();
    void connectLogger();
    void notifySessionListeners();

    QCoro::Task<bool> performRefresh();
    QCoro::Task<Map> postJson(const char *path, Map body,
                              std::optional<std::chrono::milliseconds> limit = {});
    QCoro::Task<Map> getJson(const char *path, std::optional<std::chrono::milliseconds> limit = {});
    // The member-data operations' exchanges, limited to requestLimit.
    QCoro::Task<Map> postMemberJson(const char *path, Map body);
    QCoro::Task<Map> getMemberJson(const char *path);
    QCoro::Task<Map> sendAttachments(qint64 conversationId, QStringList filePaths,
                                     std::optional<QString> message, QString mitgliedernummer);
    QCoro::Task<Map> sendBugReport(QString description);

    std::shared_ptr<ResilientHttpClient> m_client;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    // The refresh under way; callers that ask meanwhile wait for its answer.
    std::shared_ptr<SharedResult<bool>> m_refreshInFlight;
    std::vector<std::function<void()>> m_sessionListeners;
    std::chrono::milliseconds m_bugReportLimit = bugReportLimit;
    std::chrono::milliseconds m_refreshLimit = refreshLimit;
    std::chrono::milliseconds m_requestLimit = requestLimit;
};
