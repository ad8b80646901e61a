/*
 * Sends the app's REST calls and holds the access and refresh tokens that go with them.
 * initialize() belongs before the rest: it checks the device and loads the stored tokens, which
 * headers() then adds to the requests of postJson() and getJson(). A typical method builds a JSON
 * body, posts it to an endpoint and returns the server's map through resultMap(). Failures take
 * one of two ways: operations wrapped in apiCaught() log them and answer with a map, the others
 * let the exception reach the caller. saveTokens() and clearTokens() keep storage, background
 * service and memory in step and then tell the session listeners.
 */
#include "services/api/api_service.h"
#include "services/core/request_profiles.h"

#include "services/api/api_log_push.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/http_client_factory.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/api_result.h"
#include "services/net/http_client.h"
#include "services/net/json_exchange.h"
#include "services/net/multipart_form.h"
#include "services/net/network_error.h"
#include "services/net/resilient_http_client.h"
#include "services/session/background_service.h"
#include "utils/coro/wait_at_most.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"
#include "utils/swappable.h"

#include <stdexcept>

using ApiJson = ApiService::Map;

namespace {

const QString apiTag = QStringLiteral("API");

std::string apiUtf8(const QString &text)
{
    return text.toStdString();
}

// Has the shape of a server answer, so callers test "success" and need no second path for local
// failures. The key differs by caller: "message" from apiCaught(), "error" from getChangelog().
ApiJson apiFailureMap(const char *key, const QString &text)
{
    ApiJson map = ApiJson::object();
    map["success"] = false;
    map[key] = apiUtf8(text);
    return map;
}

void apiLogFailure(std::exception_ptr error)
{
    LoggerService::instance().error(exceptionText(error), apiTag);
}

// For the operations whose callers always get a map: the failure is logged and answered.
QCoro::Task<ApiJson> apiCaught(QCoro::Task<ApiJson> operation, const char *failureMessage)
{
    // The operation is already running when it is passed in. An exception thrown inside it, even
    // before its first suspension, is kept in the task and comes out at this co_await, so this one
    // try covers the whole operation.
    try {
        co_return co_await std::move(operation);
    } catch (...) {
        apiLogFailure(std::current_exception());
    }
    // The caller sees only the fixed text; the real cause is in the log.
    co_return apiFailureMap("message", QString::fromLatin1(failureMessage));
}

// Builds the exception and leaves the throw to the caller. For chat files it ends in the log
// through apiCaught(); for uploadLeistungsbescheid() it reaches that method's caller.
std::runtime_error apiUnreadableFile(const QString &path)
{
    return std::runtime_error("Cannot open the file " + path.toStdString());
}

// The personal-data body: the always-sent keys first, then the optional ones that are given.
ApiJson apiPersonalDataBody(const PersonalDataUpdate &fields)
{
    ApiJson body = ApiJson::object();
    // A missing value is sent as an empty text, so the key is in the body every time: no vorname2
    // gives "vorname2": "".
    const auto always = [&body](const char *key, const std::optional<QString> &value) {
        body[key] = apiUtf8(value.value_or(QString()));
    };
    // Missing and empty count the same here: an empty email gives no "email" key at all, so these
    // fields can't be blanked through this body.
    const auto whenGiven = [&body](const char *key, const std::optional<QString> &value) {
        if (value && !value->isEmpty())
            body[key] = apiUtf8(*value);
    };
    always("vorname", fields.vorname);
    always("vorname2", fields.vorname2);
    always("nachname", fields.nachname);
    always("strasse", fields.strasse);
    always("hausnummer", fields.hausnummer);
    always("plz", fields.plz);
    always("ort", fields.ort);
    always("bundesland", fields.bundesland);
    always("land", fields.land);
    always("telefon_mobil", fields.telefonMobil);
    always("telefon_fix", fields.telefonFix);
    whenGiven("geburtsname", fields.geburtsname);
    whenGiven("email", fields.email);
    whenGiven("geburtsdatum", fields.geburtsdatum);
    whenGiven("geburtsort", fields.geburtsort);
    whenGiven("geschlecht", fields.geschlecht);
    whenGiven("familienstand", fields.familienstand);
    whenGiven("staatsangehoerigkeit", fields.staatsangehoerigkeit);
    whenGiven("aufenthaltsstatus", fields.aufenthaltsstatus);
    whenGiven("muttersprache", fields.muttersprache);
    whenGiven("mitgliedsart", fields.mitgliedsart);
    return body;
}

// The problem report's exchange: only the two basic headers, no device key, no token.
QCoro::Task<ApiJson> apiBugReportExchange(std::shared_ptr<ResilientHttpClient> client, QUrl url,
                                          QString description)
{
    ApiJson body = ApiJson::object();
    body["description"] = apiUtf8(description);
    // Read inside the report's time limit: a locked keyring can leave this read hanging.
    const std::optional<QString> mitgliedernummer =
        co_await secureStorage.read(SecureKeys::approvalMitgliedernummer);
    // The report goes out without a member number when none is stored, as from someone who has not
    // signed in yet.
    if (mitgliedernummer && !mitgliedernummer->isEmpty())
        body["mitgliedernummer"] = apiUtf8(*mitgliedernummer);
    // Sets no limit of its own; the one in sendBugReport() spans the keyring read and this request
    // together.
    const JsonExchange::Answer answer = co_await JsonExchange::post(
        *client, std::move(url), RequestProfiles::json().with(), std::move(body));
    co_return ApiService::resultMap(answer);
}

void apiIgnoreLateFailure(std::exception_ptr)
{
    // The caller already got its failure map; the breaker books the late outcome itself.
}

} // namespace

ApiService &ApiService::instance()
{
    // Created on first use and not deleted, so no destructor runs at exit while other code may
    // still hold the reference.
    static ApiService *service = new ApiService();
    // The static makes the registration happen once, on the first call. It names the services this
    // one depends on and the reset to run between tests.
    static const bool held =
        ServiceHolder::enter(QStringLiteral("ApiService"),
                             {QStringLiteral("LoggerService"), QStringLiteral("DeviceKeyService"),
                              QStringLiteral("NetworkResilience")},
                             &ApiService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

ApiService::ApiService()
    : m_client(std::make_shared<ResilientHttpClient>(HttpClientFactory::createPinnedHttpClient()))
{
    connectLogger();
}

void ApiService::connectLogger()
{
    // Once: the installed push is wiring, not state, and stays through resets.
    Swappable::install<LogPush>(std::make_shared<ApiLogPush>());
}

void ApiService::resetForTests()
{
    // Puts a new client, no tokens and the default time limits in place. The session listeners and
    // the installed log push stay.
    ApiService &service = instance();
    // Requests under way hold their own shared_ptr to the old client, so replacing it here doesn't
    // destroy it under them.
    service.m_client =
        std::make_shared<ResilientHttpClient>(HttpClientFactory::createPinnedHttpClient());
    service.m_accessToken.reset();
    service.m_refreshToken.reset();
    // Forgets a running refresh without stopping it. When that refresh ends, refreshAccessToken()
    // sees that the member no longer holds its flight and leaves the member alone.
    service.m_refreshInFlight.reset();
    service.m_bugReportLimit = bugReportLimit;
    service.m_refreshLimit = refreshLimit;
    service.m_requestLimit = requestLimit;
}

// ---- tokens

QCoro::Task<bool> ApiService::initialize()
{
    // The device comes first: when it isn't valid, the stored tokens are not even read and the
    // caller gets false.
    const bool deviceValid = co_await DeviceKeyService::instance().initialize();
    if (!deviceValid)
        co_return false;
    co_await loadTokens();
    // A member signed in before is signed in again silently once the welcome page is up; the
    // connection for that request is set up meanwhile.
    if (m_accessToken || m_refreshToken)
        m_client->preconnect(
            AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::loginRequest));
    co_return true;
}

QCoro::Task<> ApiService::loadTokens()
{
    // A token that isn't stored leaves its member without a value, which headers() and
    // refreshAccessToken() take as not signed in.
    m_accessToken = co_await secureStorage.read(SecureKeys::accessToken);
    m_refreshToken = co_await secureStorage.read(SecureKeys::refreshToken);
}

QCoro::Task<> ApiService::saveTokens(QString accessToken, QString refreshToken,
                                     QString mitgliedernummer)
{
    // Storage and background service come before the members: if one of these steps throws, memory
    // keeps the old tokens and no listener hears of a session that was not fully saved.
    co_await secureStorage.write(SecureKeys::accessToken, accessToken);
    co_await secureStorage.write(SecureKeys::refreshToken, refreshToken);
    co_await BackgroundService::setCredentials(accessToken, mitgliedernummer);
    m_accessToken = accessToken;
    m_refreshToken = refreshToken;
    // Last, so a listener that asks the service already finds the new tokens.
    notifySessionListeners();
}

QCoro::Task<> ApiService::clearTokens()
{
    // The same order as in saveTokens(), with the members reset just before the listeners are
    // told, so they find the session gone. performRefresh() comes here too when the server refuses
    // the refresh token.
    co_await secureStorage.remove(SecureKeys::accessToken);
    co_await secureStorage.remove(SecureKeys::refreshToken);
    co_await BackgroundService::clearCredentials();
    m_accessToken.reset();
    m_refreshToken.reset();
    notifySessionListeners();
}

void ApiService::addSessionListener(std::function<void()> listener)
{
    // Listeners are only ever appended, and a test reset keeps them, so whatever one captures has
    // to stay valid as long as the service.
    m_sessionListeners.push_back(std::move(listener));
}

void ApiService::notifySessionListeners()
{
    // Runs the listeners one after another, in the order they were added, within saveTokens() or
    // clearTokens(). They get no argument and have to look up the state themselves. A listener
    // must not add another one from here, as that can invalidate the loop.
    for (const auto &listener : m_sessionListeners)
        listener();
}

QCoro::Task<> ApiService::logout()
{
    // Local only: the tokens are dropped on this device, and no request tells the server.
    co_await clearTokens();
}

QCoro::Task<bool> ApiService::refreshAccessToken()
{
    // Only one refresh runs at a time. If two requests find their token expired together, the
    // first starts the exchange and the second waits here for the same true or false, so the
    // refresh token is sent once.
    if (m_refreshInFlight) {
        // A named awaiter: GCC 12 mishandles temporaries in co_await expressions.
        SharedResult<bool>::Waiter waiter(m_refreshInFlight);
        co_return co_await waiter;
    }
    // Nothing to refresh with; false without a request.
    if (!m_refreshToken)
        co_return false;
    auto flight = std::make_shared<SharedResult<bool>>();
    // Set before the wait below, so that callers arriving during the exchange find the flight and
    // join it.
    m_refreshInFlight = flight;
    // performRefresh() catches its own exceptions. That matters here: if one got out, the flight
    // would not be settled and those waiting on it would get no result.
    const bool result = co_await performRefresh();
    // The member may have been emptied or given a newer flight during the wait, so only this
    // call's own flight is cleared.
    if (m_refreshInFlight == flight)
        m_refreshInFlight.reset();
    // Settled after the member is cleared: a waiter that resumes and asks for another refresh
    // starts a new one instead of joining this finished one.
    flight->settle(result);
    co_return result;
}

QCoro::Task<bool> ApiService::performRefresh()
{
    // The local copy keeps the client alive during the exchange even if m_client is replaced
    // meanwhile.
    const std::shared_ptr<ResilientHttpClient> client = m_client;
    try {
        // Put together here and not taken from headers(), which would add the access token that is
        // about to be replaced. The refresh token in the body stands for the session.
        HttpHeaders headers = RequestProfiles::json().with();
        if (const auto deviceKey = DeviceKeyService::instance().deviceKey())
            headers.append({"X-Device-Key", deviceKey->toUtf8()});
        ApiJson body = ApiJson::object();
        body["refresh_token"] = apiUtf8(m_refreshToken.value_or(QString()));

        const JsonExchange::Answer answer = co_await JsonExchange::post(
            *client, AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::refresh), headers,
            std::move(body), m_refreshLimit, JsonExchange::Decode::Lenient);
        // Only a 401 ends the session: the tokens are cleared and the listeners told. A 503 or a
        // timeout also gives false but keeps the tokens, so a later refresh can still succeed.
        if (answer.status == 401) {
            co_await clearTokens();
            co_return false;
        }
        // The answer is read for a new access token only; the refresh token stays as it was.
        const std::optional<QString> token = refreshedToken(answer);
        if (!token)
            co_return false;
        m_accessToken = *token;
        co_await secureStorage.write(SecureKeys::accessToken, *m_accessToken);
        co_return true;
    } catch (...) {
        // A refresh never fails its callers; they only learn that no new token came.
    }
    co_return false;
}

HttpHeaders ApiService::headers() const
{
    // Built anew for each request, so a token refreshed in between is picked up by the next one.
    // Device key and token are each left out when there is none, and the request goes out without
    // them.
    HttpHeaders headers = RequestProfiles::json().with();
    if (const auto deviceKey = DeviceKeyService::instance().deviceKey())
        headers.append({"X-Device-Key", deviceKey->toUtf8()});
    if (m_accessToken)
        headers.append({"Authorization", "Bearer " + m_accessToken->toUtf8()});
    return headers;
}

std::optional<QString> ApiService::refreshedToken(const JsonExchange::Answer &answer)
{
    // All conditions must hold: status 200, a successful answer and a "token" that is a string. An
    // answer with status 200 that reports failure gives no token.
    if (answer.status != 200 || !ApiResult::isSuccess(answer.json))
        return std::nullopt;
    const ApiJson *token = ApiResult::member(answer.json, "token");
    // get<std::string>() throws on any other JSON type, so the type is checked first.
    if (!token || !token->is_string())
        return std::nullopt;
    return QString::fromStdString(token->get<std::string>());
}

ApiJson ApiService::resultMap(const JsonExchange::Answer &answer)
{
    // Whatever the status: the server says in the map what went wrong.
    return JsonExchange::object(answer);
}

QCoro::Task<ApiJson> ApiService::postJson(const char *path, ApiJson body,
                                          std::optional<std::chrono::milliseconds> limit)
{
    // Holds the client for the length of the request, as in performRefresh(). The other methods
    // that wait on m_client do the same.
    const std::shared_ptr<ResilientHttpClient> client = m_client;
    // No status is singled out here, so a 401 comes back as the server's map and starts no
    // refresh; that is left to the callers. Only a failure of the exchange itself throws.
    const JsonExchange::Answer answer = co_await JsonExchange::post(
        *client, AppSettings::instance().apiUrl(path), headers(), std::move(body), limit);
    co_return resultMap(answer);
}

QCoro::Task<ApiJson> ApiService::getJson(const char *path,
                                         std::optional<std::chrono::milliseconds> limit)
{
    const std::shared_ptr<ResilientHttpClient> client = m_client;
    const JsonExchange::Answer answer =
        co_await JsonExchange::get(*client, AppSettings::instance().apiUrl(path), headers(), limit);
    co_return resultMap(answer);
}

QCoro::Task<ApiJson> ApiService::postMemberJson(const char *path, ApiJson body)
{
    // The same as postJson() but with m_requestLimit. Methods that call postJson() directly pass
    // no limit.
    co_return co_await postJson(path, std::move(body), m_requestLimit);
}

QCoro::Task<ApiJson> ApiService::getMemberJson(const char *path)
{
    co_return co_await getJson(path, m_requestLimit);
}

// ---- sign-in and member records

QCoro::Task<ApiJson> ApiService::requestLoginApproval(QString mitgliedernummer)
{
    // The version for callers that want a map in every case. sendLoginRequest() is the same
    // request with its exceptions let through, which ApiLoginApi uses.
    co_return co_await apiCaught(sendLoginRequest(std::move(mitgliedernummer)), "Request failed");
}

QCoro::Task<ApiJson> ApiService::sendLoginRequest(QString mitgliedernummer)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    // The logger's device id ties the request to the logs of the same device. The key is sent even
    // when the logger has none, then with "unknown" as its value.
    body["device_id"] =
        apiUtf8(LoggerService::instance().deviceId().value_or(QStringLiteral("unknown")));
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::loginRequest, body);
}

QCoro::Task<ApiJson> ApiService::checkApprovalStatus(QString requestToken)
{
    ApiJson body = ApiJson::object();
    body["request_token"] = apiUtf8(requestToken);
    // Called while waiting for an approval, so a failed check becomes "success": false with "Check
    // failed", and the caller can simply ask again.
    co_return co_await apiCaught(postJson(PlatformIdentity::Endpoint::checkApproval, body),
                                 "Check failed");
}

QCoro::Task<ApiJson> ApiService::getProfile(QString mitgliedernummer)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::getProfile, body);
}

QCoro::Task<ApiJson> ApiService::getAccountStatus(QString mitgliedernummer)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::accountStatus, body);
}

QCoro::Task<ApiJson> ApiService::getMyDevices()
{
    co_return co_await getMemberJson(PlatformIdentity::Endpoint::myDevices);
}

QCoro::Task<ApiJson> ApiService::getMySessions()
{
    co_return co_await getMemberJson(PlatformIdentity::Endpoint::mySessions);
}

QCoro::Task<ApiJson> ApiService::revokeMySession(qint64 sessionId)
{
    // As with the other member calls around it, there is no apiCaught() here: network failures
    // reach the caller as exceptions, while a refusal by the server arrives as a map.
    ApiJson body = ApiJson::object();
    body["session_id"] = sessionId;
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::revokeMySession, body);
}

QCoro::Task<ApiJson> ApiService::changeEmail(QString mitgliedernummer, QString newEmail,
                                             QString password)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    body["password"] = apiUtf8(password);
    body["new_email"] = apiUtf8(newEmail);
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::changeEmail, body);
}

QCoro::Task<ApiJson> ApiService::updateProfile(ProfileUpdate fields)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(fields.mitgliedernummer);
    // The key table drives the body: each entry pairs a JSON name with a pointer to a field of the
    // data. A new entry in ProfilePersonalData::keys is sent without a change here. Empty fields
    // are sent as well, unlike the optional ones in apiPersonalDataBody().
    for (const ProfilePersonalData::Key &key : ProfilePersonalData::keys)
        body[key.name] = apiUtf8(fields.data.*key.field);
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::updateProfile, body);
}

QCoro::Task<ApiJson> ApiService::getMyDokumente()
{
    co_return co_await getMemberJson(PlatformIdentity::Endpoint::myDokumente);
}

QCoro::Task<ApiJson> ApiService::downloadMyDokument(qint64 id)
{
    ApiJson body = ApiJson::object();
    body["id"] = id;
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::myDokumenteDownload, body);
}

QCoro::Task<ApiJson> ApiService::acceptDocument(int stufe)
{
    ApiJson body = ApiJson::object();
    body["stufe"] = stufe;
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::acceptDocument, body);
}

QCoro::Task<ApiJson> ApiService::getMyVerwarnungen()
{
    co_return co_await getMemberJson(PlatformIdentity::Endpoint::myVerwarnungen);
}

QCoro::Task<ApiJson> ApiService::getMyVerifizierung()
{
    co_return co_await getMemberJson(PlatformIdentity::Endpoint::verifizierungList);
}

QCoro::Task<ApiJson> ApiService::updatePersonalData(PersonalDataUpdate fields)
{
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::updatePersonalData,
                                      apiPersonalDataBody(fields));
}

QCoro::Task<ApiJson> ApiService::updateFinanzielleSituation(QString finanzielleSituation)
{
    ApiJson body = ApiJson::object();
    body["finanzielle_situation"] = apiUtf8(finanzielleSituation);
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::updateFinanzielleSituation, body);
}

QCoro::Task<ApiJson> ApiService::updateZahlungsdaten(QString zahlungsmethode,
                                                     std::optional<int> zahlungstag)
{
    ApiJson body = ApiJson::object();
    body["zahlungsmethode"] = apiUtf8(zahlungsmethode);
    // Without a day the key is left out, so the body says nothing about it, rather than sending a
    // null or a zero.
    if (zahlungstag)
        body["zahlungstag"] = *zahlungstag;
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::updateZahlungsdaten, body);
}

QCoro::Task<ApiJson> ApiService::updateMitgliedschaftsbeginn(QString option,
                                                             std::optional<QString> datum)
{
    ApiJson body = ApiJson::object();
    body["mitgliedschaftsbeginn_option"] = apiUtf8(option);
    // Only a missing date is left out. An empty text counts as given and is sent as it is, so
    // callers without a date should pass no value.
    if (datum)
        body["mitgliedschaftsbeginn_datum"] = apiUtf8(*datum);
    co_return co_await postMemberJson(PlatformIdentity::Endpoint::updateMitgliedschaftsbeginn,
                                      body);
}

QCoro::Task<ApiJson> ApiService::uploadLeistungsbescheid(QString filePath)
{
    MultipartForm form;
    // Opened before the request is built, so an unreadable file throws with nothing sent. The
    // exception goes to the caller, as this upload has no apiCaught() around it.
    if (!form.addFile(QStringLiteral("file"), filePath))
        throw apiUnreadableFile(filePath);

    HttpRequest request;
    request.method = "POST";
    request.url =
        AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::uploadLeistungsbescheid);
    request.headers = RequestProfiles::androidUpload().with();
    if (m_accessToken)
        request.headers.append({"Authorization", "Bearer " + m_accessToken->toUtf8()});
    // An empty key is treated like a missing one, so the header is never sent without a value.
    if (const auto deviceKey = DeviceKeyService::instance().deviceKey();
        deviceKey && !deviceKey->isEmpty())
        request.headers.append({"X-Device-Key", deviceKey->toUtf8()});
    request.multipart = form.take();
    // No overall limit (the file's size is the user's), but a transfer that stops moving ends.
    request.stallTimeout = HttpRequest::stallLimit();

    // A client for this one request, closed once it is over.
    const std::unique_ptr<HttpClient> client = HttpClientFactory::createDefaultHttpClient();
    const JsonExchange::Answer answer =
        co_await JsonExchange::exchange(*client, std::move(request));
    client->close();
    co_return resultMap(answer);
}

// ---- chat, logs, problem reports, changelog, heartbeat

QCoro::Task<ApiJson> ApiService::startChat(QString mitgliedernummer)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    body["subject"] = "Support";
    co_return co_await postJson(PlatformIdentity::Endpoint::chatStart, body);
}

QCoro::Task<ApiJson> ApiService::getSupportStatus()
{
    // The endpoint takes a POST, so an empty object goes as the body although there is nothing to
    // say.
    co_return co_await postJson(PlatformIdentity::Endpoint::chatSupportStatus, ApiJson::object());
}

QCoro::Task<ApiJson> ApiService::getChatMessages(qint64 conversationId, QString mitgliedernummer)
{
    ApiJson body = ApiJson::object();
    body["conversation_id"] = conversationId;
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    co_return co_await postJson(PlatformIdentity::Endpoint::chatMessages, body);
}

QCoro::Task<ApiJson> ApiService::sendChatMessage(qint64 conversationId, QString mitgliedernummer,
                                                 QString message)
{
    ApiJson body = ApiJson::object();
    body["conversation_id"] = conversationId;
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    body["message"] = apiUtf8(message);
    co_return co_await postJson(PlatformIdentity::Endpoint::chatSend, body);
}

QCoro::Task<ApiJson> ApiService::markMessagesRead(qint64 conversationId, QList<qint64> messageIds,
                                                  QString mitgliedernummer)
{
    ApiJson body = ApiJson::object();
    body["conversation_id"] = conversationId;
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    body["status"] = "read";
    // Made an array before the loop so that an empty list is sent as [] and not left out. The ids
    // 4 and 7 give "message_ids": [4, 7].
    body["message_ids"] = ApiJson::array();
    for (const qint64 id : messageIds)
        body["message_ids"].push_back(id);
    co_return co_await apiCaught(postJson(PlatformIdentity::Endpoint::chatMarkRead, body),
                                 "Mark read failed");
}

QCoro::Task<ApiJson> ApiService::reactToMessage(qint64 conversationId, qint64 messageId,
                                                QString mitgliedernummer, QString reaction)
{
    ApiJson body = ApiJson::object();
    body["conversation_id"] = conversationId;
    body["message_id"] = messageId;
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    body["reaction"] = apiUtf8(reaction);
    co_return co_await postJson(PlatformIdentity::Endpoint::chatReact, body);
}

QCoro::Task<ApiJson> ApiService::sendAttachments(qint64 conversationId, QStringList filePaths,
                                                 std::optional<QString> message,
                                                 QString mitgliedernummer)
{
    // Does the work for uploadChatAttachments() and throws on failure; the wrapper turns that into
    // a map.
    MultipartForm form;
    form.addField(QStringLiteral("conversation_id"), QString::number(conversationId));
    form.addField(QStringLiteral("mitgliedernummer"), mitgliedernummer);
    if (message && !message->isEmpty())
        form.addField(QStringLiteral("message"), *message);
    // Every file is opened before anything is sent.
    for (const QString &path : filePaths) {
        // Each file goes under the same repeated field name. If the third of three files can't be
        // opened, the throw comes before the request exists, so the first two are not sent either.
        if (!form.addFile(QStringLiteral("files[]"), path))
            throw apiUnreadableFile(path);
    }

    HttpRequest request;
    request.method = "POST";
    request.url = AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::chatUpload);
    // The plain profile and not headers(), whose JSON profile doesn't describe a multipart body.
    // Device key and token therefore have to be added by hand below.
    request.headers = RequestProfiles::plain().with();
    if (const auto deviceKey = DeviceKeyService::instance().deviceKey())
        request.headers.append({"X-Device-Key", deviceKey->toUtf8()});
    // The server must know whose conversation the files are for: a member number in the form
    // alone would let anyone holding the device key post into another member's chat.
    if (m_accessToken)
        request.headers.append({"Authorization", "Bearer " + m_accessToken->toUtf8()});
    request.multipart = form.take();
    // No overall limit (the file's size is the user's), but a transfer that stops moving ends.
    request.stallTimeout = HttpRequest::stallLimit();

    const std::shared_ptr<ResilientHttpClient> client = m_client;
    const JsonExchange::Answer answer =
        co_await JsonExchange::exchange(*client, std::move(request));
    co_return resultMap(answer);
}

QCoro::Task<ApiJson> ApiService::uploadChatAttachments(qint64 conversationId, QStringList filePaths,
                                                       std::optional<QString> message,
                                                       QString mitgliedernummer)
{
    // An unreadable file, a stalled transfer and a network failure all come back as "Upload
    // failed"; which one it was is only in the log.
    co_return co_await apiCaught(sendAttachments(conversationId, std::move(filePaths),
                                                 std::move(message), std::move(mitgliedernummer)),
                                 "Upload failed");
}

QCoro::Task<ApiJson> ApiService::downloadChatAttachment(qint64 attachmentId,
                                                        QString mitgliedernummer)
{
    ApiJson body = ApiJson::object();
    body["attachment_id"] = attachmentId;
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    co_return co_await apiCaught(postJson(PlatformIdentity::Endpoint::chatDownload, body),
                                 "Download failed");
}

QCoro::Task<ApiJson> ApiService::pushLogs(QString deviceId, ApiJson logs, QString machineName,
                                          QString mitgliedernummer, QString platform)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    body["device_id"] = apiUtf8(deviceId);
    body["machine_name"] = apiUtf8(machineName);
    body["platform"] = apiUtf8(platform);
    // Moved because a batch of logs can be large; the body is the only user from here on.
    body["logs"] = std::move(logs);
    co_return co_await apiCaught(postJson(PlatformIdentity::Endpoint::logStore, body),
                                 "Push logs failed");
}

QCoro::Task<ApiJson> ApiService::sendBugReport(QString description)
{
    const QUrl url = AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::bugReport);
    // Everything is captured by value because the exchange can outlive this method: after a
    // timeout it may still be running. The lambda passes the values on as parameters, which the
    // coroutine keeps in its own frame, so it doesn't depend on the lambda staying alive.
    std::function<QCoro::Task<ApiJson>()> exchange = [client = m_client, url, description] {
        return apiBugReportExchange(client, url, description);
    };
    const WaitOutcome<ApiJson> outcome =
        co_await waitAtMost<ApiJson>(std::move(exchange), m_bugReportLimit, apiIgnoreLateFailure);
    // The three outcomes: a failure is rethrown as it came, a timeout becomes a NetworkError
    // naming the limit and the address, and only what is left has a value to dereference.
    if (outcome.status == WaitStatus::Failed)
        std::rethrow_exception(outcome.error);
    if (outcome.status == WaitStatus::TimedOut)
        throw NetworkError::timedOut(m_bugReportLimit, url);
    co_return *outcome.value;
}

QCoro::Task<ApiJson> ApiService::submitBugReport(QString description)
{
    // The version for callers that want a map; sendBugReport() gives them the exception instead,
    // timeout included.
    co_return co_await apiCaught(sendBugReport(std::move(description)), "Could not send report");
}

QCoro::Task<ApiJson> ApiService::getChangelog()
{
    const std::shared_ptr<ResilientHttpClient> client = m_client;
    try {
        const JsonExchange::Answer answer = co_await JsonExchange::get(
            *client, AppSettings::instance().apiUrl(PlatformIdentity::Endpoint::changelog),
            headers(), std::nullopt, JsonExchange::Decode::Lenient);
        // Here the status does count, unlike in resultMap(): a 503 gives "Failed to load
        // changelog: 503" under "error", and the server's own body is dropped.
        if (answer.status == 200)
            co_return resultMap(answer);
        co_return apiFailureMap("error", QStringLiteral("Failed to load changelog: ")
                                             + QString::number(answer.status));
    } catch (...) {
        apiLogFailure(std::current_exception());
    }
    // Reached only after an exception, when there is no status to add to the text.
    co_return apiFailureMap("error", QStringLiteral("Failed to load changelog"));
}

QCoro::Task<ApiJson> ApiService::sendHeartbeat(QString mitgliedernummer,
                                               std::optional<QString> connectionType,
                                               std::optional<int> latencyMs,
                                               std::optional<QString> networkQuality)
{
    ApiJson body = ApiJson::object();
    body["mitgliedernummer"] = apiUtf8(mitgliedernummer);
    // Each measurement is sent only if there is one, so a heartbeat without network data is just
    // the member number. A latency of 0 is a value and is sent.
    if (connectionType)
        body["connection_type"] = apiUtf8(*connectionType);
    if (latencyMs)
        body["latency_ms"] = *latencyMs;
    if (networkQuality)
        body["network_quality"] = apiUtf8(*networkQuality);
    co_return co_await postJson(PlatformIdentity::Endpoint::heartbeat, body);
}
