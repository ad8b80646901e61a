/*
 * Carries the wizard's requests to the server and keeps the applicant's anonymous id, under which
 * the server knows the application. Each request first obtains the id through ensureId(), which
 * loads it from the secure store or makes it once, then sends it along and has the answer judged
 * by status, shape and success flag. The request methods catch their exceptions, log them with the
 * id masked and return an empty or failed result. The device block and resetLocal() work on local
 * stores only and let store errors through to the caller.
 */
#include "services/wizard/wizard_service.h"
#include "services/core/request_profiles.h"

#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/http_client_factory.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/http_client.h"
#include "services/net/http_streamed_response.h"
#include "services/net/multipart_form.h"
#include "services/net/network_error.h"
#include "services/platform/key_store_error.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "services/wizard/wizard_age.h"
#include "services/wizard/wizard_answers.h"
#include "utils/clock.h"
#include "utils/coro/wait_at_most.h"
#include "utils/exception_text.h"
#include "utils/secure_random.h"
#include "utils/service_holder.h"

#include <QFileInfo>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

const QString wizardTag = QStringLiteral("WIZ");
constexpr int wizardIdBytes = 16;
// Counts characters of the stored text, whereas the constant above counts random bytes before they
// are written as hex.
constexpr int wizardMinimumStoredIdLength = 16;

// Takes an error that arrives after loadOrMakeId() has stopped waiting; no caller is left to
// receive it, so it is only logged.
void wizardLateKeyStoreFailure(std::exception_ptr error)
{
    LoggerService::instance().warning(
        QStringLiteral("wizard.id: the key store failed late: ") + exceptionText(error), wizardTag);
}

QUrl wizardEndpoint(const QString &file)
{
    return AppSettings::instance().apiUrl(QLatin1String(PlatformIdentity::Endpoint::wizard) + file);
}

} // namespace

WizardService &WizardService::instance()
{
    // Created once and never deleted, so a suspended coroutine's pointer to the service stays
    // valid until the process ends.
    static auto *service = new WizardService();
    // The static initializer makes the registration run once, on the first call; the value itself
    // is not used.
    static const bool held =
        ServiceHolder::enter(QStringLiteral("WizardService"),
                             {QStringLiteral("LoggerService"), QStringLiteral("DeviceKeyService")},
                             &WizardService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

WizardService::WizardService()
    : m_client(HttpClientFactory::createPinnedHttpClient())
{}

// Clears the cached id, the member number, a load in progress and a pending removal together, so
// that no test starts with another's state. The stores themselves are not touched.
void WizardService::resetForTests()
{
    WizardService &service = instance();
    service.m_client = HttpClientFactory::createPinnedHttpClient();
    service.m_anonymousId.reset();
    service.m_mitgliedernummer.reset();
    service.m_idInFlight.reset();
    service.m_removalPending = false;
    service.m_limits = Limits{};
}

void WizardService::setLimitsForTests(Limits limits)
{
    instance().m_limits = limits;
}

// The tests run from the outside in: status, then shape, then flag. "success" must be the boolean
// true; 1 or the text "true" counts as not successful. Status 201 passes only when the caller asks
// for it.
WizardService::Verdict WizardService::judge(const JsonExchange::Answer &answer, bool createdToo)
{
    if (answer.status != 200 && !(createdToo && answer.status == 201))
        return Verdict::unexpectedStatus;
    if (!answer.json.is_object())
        return Verdict::noObject;
    const auto success = answer.json.find("success");
    if (success == answer.json.end() || !success->is_boolean() || !success->get<bool>())
        return Verdict::notSuccessful;
    return Verdict::accepted;
}

// JSON posts use the default; the upload passes false because its body is a multipart form.
// Without an issued device key the header is left out, not sent empty.
HttpHeaders WizardService::headers(bool includeJson)
{
    HttpHeaders headers = (includeJson ? RequestProfiles::json() : RequestProfiles::plain()).with();
    // Read anew for every request: registration may have issued a key meanwhile.
    if (const auto deviceKey = DeviceKeyService::instance().deviceKey();
        deviceKey && !deviceKey->isEmpty())
        headers.append({QByteArray("X-Device-Key"), deviceKey->toUtf8()});
    return headers;
}

QString WizardService::masked(QString text) const
{
    // The id is kept out of the log, as it identifies the application. An empty one must be
    // skipped, because QString::replace() with an empty search text would insert the placeholder
    // between all characters.
    if (m_anonymousId && !m_anonymousId->isEmpty())
        text.replace(*m_anonymousId, QStringLiteral("<id>"));
    return text;
}

void WizardService::logStatus(const char *prefix, const JsonExchange::Answer &answer) const
{
    LoggerService::instance().error(QLatin1String(prefix) + QString::number(answer.status)
                                        + QStringLiteral(": ")
                                        + masked(QString::fromUtf8(answer.body)),
                                    wizardTag);
}

void WizardService::logException(const char *prefix, std::exception_ptr error) const
{
    LoggerService::instance().error(QLatin1String(prefix) + masked(exceptionText(error)),
                                    wizardTag);
}

// Sorts a verdict into three ways out: true, a quiet or logged false, and an exception. A null
// prefix means an unexpected status is not logged, and a missing success is never logged here.
bool WizardService::accepted(const JsonExchange::Answer &answer, const char *statusPrefix,
                             bool createdToo) const
{
    switch (judge(answer, createdToo)) {
    case Verdict::accepted:
        return true;
    case Verdict::unexpectedStatus:
        if (statusPrefix)
            logStatus(statusPrefix, answer);
        return false;
    case Verdict::noObject:
        // Thrown and not returned, so the calling method's catch block logs it under its own
        // prefix.
        throw NetworkError::format(
            QStringLiteral("the answer is no JSON object (HTTP %1)").arg(answer.status));
    case Verdict::notSuccessful:
        return false;
    }
    return false;
}

// An answer without a number, or with an empty one, leaves the number remembered earlier in place.
void WizardService::keepMitgliedernummer(const Json &answer)
{
    const std::optional<QString> number = WizardAnswers::optionalText(answer, "mitgliedernummer");
    if (number && !number->isEmpty())
        m_mitgliedernummer = *number;
}

// Makes sure that callers arriving at the same time end up with one id. The first starts the load,
// the others wait for its result, and later calls are served from the member. Without this, two
// first requests could each make an id and split one application in two.
QCoro::Task<QString> WizardService::ensureId()
{
    // Copies: QCoro moves from an lvalue handed to co_return.
    if (m_anonymousId)
        co_return QString(*m_anonymousId);
    if (m_idInFlight) {
        SharedResult<QString>::Waiter waiter(m_idInFlight);
        co_return co_await waiter;
    }
    // The local copy keeps the shared result alive even when the member is cleared or replaced
    // during the wait.
    auto flight = std::make_shared<SharedResult<QString>>();
    m_idInFlight = flight;
    QString id;
    std::exception_ptr error;
    try {
        id = co_await loadOrMakeId();
    } catch (...) {
        error = std::current_exception();
    }
    // Cleared on success and failure alike, so a failed load is tried afresh by the next call. The
    // comparison spares a newer load that has taken the member's place in the meantime.
    if (m_idInFlight == flight)
        m_idInFlight.reset();
    if (error) {
        // Those waiting get the same error as the caller that started the load; no id is cached.
        flight->fail(error);
        std::rethrow_exception(error);
    }
    // Cached before the waiters are told, so one that asks again at once finds the id.
    m_anonymousId = id;
    flight->settle(id);
    co_return id;
}

QCoro::Task<QString> WizardService::loadOrMakeId()
{
    // A locked store may wait for ever on an unlock prompt nobody answers; the wizard's
    // loading page must not wait with it. The store's work goes on after the limit.
    std::function<QCoro::Task<QString>()> work = [this] { return readOrMakeStoredId(); };
    // The outcome is turned back into what ensureId() expects: the store's own error, a
    // KeyStoreError when the time is up, or the id.
    const WaitOutcome<QString> outcome =
        co_await waitAtMost<QString>(std::move(work), m_limits.keyStore, wizardLateKeyStoreFailure);
    if (outcome.status == WaitStatus::Failed)
        std::rethrow_exception(outcome.error);
    if (outcome.status == WaitStatus::TimedOut)
        throw KeyStoreError(
            KeyStoreError::Kind::Unavailable,
            QStringLiteral("no answer within %1 ms").arg(m_limits.keyStore.count()));
    co_return *outcome.value;
}

// Reads the id from the store, or makes and saves a new one when none is there or the stored text
// is too short.
QCoro::Task<QString> WizardService::readOrMakeStoredId()
{
    const QString key = SecureKeys::wizardAnonymousId;
    if (m_removalPending) {
        // A withdrawn application's id is never used again: it goes before anything else.
        co_await secureStorage.remove(key);
        // Reached only when the removal worked; an exception leaves the flag set, and the next
        // attempt begins with the removal again.
        m_removalPending = false;
    }
    const std::optional<QString> stored = co_await secureStorage.read(key);
    if (stored && stored->size() >= wizardMinimumStoredIdLength)
        co_return *stored;
    const QString id = SecureRandom::hex(wizardIdBytes);
    // Saved before it is handed out: if the write fails, the exception keeps the id from being
    // used, so no application is opened under an id that the next start could not find.
    co_await secureStorage.write(SecureKeys::wizardAnonymousId, id);
    co_return id;
}

// Sends a JSON object made of the id and the given fields. The fields are copied in last, so one
// named "anonymous_id" would replace the id and must not be passed. They have to form an object,
// since key() throws on an array's iterator.
QCoro::Task<JsonExchange::Answer> WizardService::post(const char *file, Json fields,
                                                      std::chrono::milliseconds limit)
{
    const QString id = co_await ensureId();
    Json body = Json::object();
    body["anonymous_id"] = id.toStdString();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        body[it.key()] = it.value();
    HttpRequest request;
    request.method = "POST";
    request.url = wizardEndpoint(QLatin1String(file));
    // Built after the wait for the id, so a device key issued during that wait is included.
    request.headers = headers();
    request.body = JsonExchange::dump(body);
    request.timeout = limit;
    HttpClient *client = m_client.get();
    JsonExchange::Answer answer =
        co_await JsonExchange::exchange(*client, std::move(request), JsonExchange::Decode::Lenient);
    co_return answer;
}

// Nothing is returned both for a refusal and for an exception; the log tells them apart.
QCoro::Task<std::optional<WizardStartResult>> WizardService::start()
{
    try {
        const Json noFields = Json::object();
        const JsonExchange::Answer answer = co_await post("start.php", noFields, m_limits.json);
        if (!accepted(answer, "wizard.start HTTP "))
            co_return std::nullopt;
        co_return WizardAnswers::startResult(answer.json);
    } catch (...) {
        logException("wizard.start: ", std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<WizardState>> WizardService::getState()
{
    try {
        const Json noFields = Json::object();
        const JsonExchange::Answer answer = co_await post("get_state.php", noFields, m_limits.json);
        if (!accepted(answer, nullptr))
            co_return std::nullopt;
        WizardState state = WizardAnswers::state(answer.json);
        // Comes after the state has been read, so an answer that fails there does not change the
        // remembered member number.
        keepMitgliedernummer(answer.json);
        co_return state;
    } catch (...) {
        logException("wizard.getState: ", std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<bool> WizardService::saveStep(WizardStep step, Json data)
{
    try {
        Json fields = Json::object();
        fields["step"] = wizardStepName(step).toStdString();
        // Data that is no object, such as null or an array, is sent as an empty object, so "data"
        // has the same shape in each request.
        fields["data"] = data.is_object() ? data : Json::object();
        const JsonExchange::Answer answer = co_await post("save_step.php", fields, m_limits.json);
        co_return accepted(answer, "wizard.save HTTP ");
    } catch (...) {
        logException("wizard.save: ", std::current_exception());
    }
    co_return false;
}

QCoro::Task<std::optional<WizardCheckAgeResult>> WizardService::checkAge(QDate birthDate)
{
    try {
        Json fields = Json::object();
        // Four-digit year, two-digit month and day.
        fields["geburtsdatum"] = QStringLiteral("%1-%2-%3")
                                     .arg(birthDate.year(), 4, 10, QLatin1Char('0'))
                                     .arg(birthDate.month(), 2, 10, QLatin1Char('0'))
                                     .arg(birthDate.day(), 2, 10, QLatin1Char('0'))
                                     .toStdString();
        const JsonExchange::Answer answer = co_await post("check_age.php", fields, m_limits.checks);
        if (!accepted(answer, nullptr))
            co_return std::nullopt;
        const std::optional<WizardCheckAgeResult> result =
            WizardAnswers::checkAgeResult(answer.json);
        if (!result)
            co_return std::nullopt;
        keepMitgliedernummer(answer.json);
        // The block is stored before the result is returned. If storing throws, the caller gets no
        // result at all, not a "too young" without a block.
        if (result->status == WizardAgeStatus::tooYoung)
            co_await markDeviceBlocked(birthDate);
        co_return result;
    } catch (...) {
        logException("wizard.checkAge: ", std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<WizardStatusProbe>> WizardService::checkUserStatus()
{
    try {
        const Json noFields = Json::object();
        const JsonExchange::Answer answer =
            co_await post("check_status.php", noFields, m_limits.checks);
        if (!accepted(answer, nullptr))
            co_return std::nullopt;
        co_return WizardAnswers::statusProbe(answer.json);
    } catch (...) {
        logException("wizard.checkUserStatus: ", std::current_exception());
    }
    co_return std::nullopt;
}

// Calls judge() directly instead of accepted(), because a refusal here carries a failure code for
// the caller and an answer that is no object must not throw. Status 201 counts as success too.
// After an exception the failure has no code.
QCoro::Task<WizardFinalizeOutcome> WizardService::finalize()
{
    try {
        const Json noFields = Json::object();
        const JsonExchange::Answer answer =
            co_await post("finalize.php", noFields, m_limits.finalize);
        // Read leniently: a body that is no JSON object counts as no body.
        switch (judge(answer, true)) {
        case Verdict::accepted:
            break;
        case Verdict::unexpectedStatus:
            logStatus("wizard.finalize HTTP ", answer);
            co_return WizardFinalizeOutcome::failure(WizardAnswers::failureCode(answer.json));
        case Verdict::noObject:
        case Verdict::notSuccessful:
            co_return WizardFinalizeOutcome::failure(WizardAnswers::failureCode(answer.json));
        }
        WizardFinalizeResult result = WizardAnswers::finalizeResult(answer.json);
        co_return WizardFinalizeOutcome::success(std::move(result));
    } catch (...) {
        logException("wizard.finalize: ", std::current_exception());
    }
    co_return WizardFinalizeOutcome::failure();
}

// Withdraws on the server only; the cached and stored id stay until resetLocal() is called.
QCoro::Task<bool> WizardService::withdrawRequest()
{
    try {
        const Json noFields = Json::object();
        const JsonExchange::Answer answer = co_await post("withdraw.php", noFields, m_limits.json);
        co_return accepted(answer, "wizard.withdraw HTTP ");
    } catch (...) {
        logException("wizard.withdraw: ", std::current_exception());
    }
    co_return false;
}

QCoro::Task<WizardLeistungsbescheidUploadResult>
WizardService::uploadLeistungsbescheid(QString path, QString category)
{
    try {
        const QString id = co_await ensureId();
        MultipartForm form;
        form.addField(QStringLiteral("anonymous_id"), id);
        form.addField(QStringLiteral("category"), category);
        // The exception ends in the catch block below, so nothing is sent. Its text holds the file
        // name without the folder path, as it goes into the log.
        if (!form.addFile(QStringLiteral("file"), path))
            throw std::runtime_error("the file cannot be read: "
                                     + QFileInfo(path).fileName().toStdString());
        HttpRequest request;
        request.method = "POST";
        request.url = wizardEndpoint(QStringLiteral("upload_leistungsbescheid.php"));
        request.headers = headers(false);
        request.multipart = form.take();
        // Instead of the single timeout that post() sets, the upload gets separate limits for its
        // phases.
        request.stallTimeout = HttpRequest::stallLimit();
        request.headTimeout = m_limits.uploadHead;
        request.bodyStallTimeout = m_limits.uploadBody;
        // Its own client with the system's roots, made for this upload and closed after it.
        std::unique_ptr<HttpClient> client = HttpClientFactory::createDefaultHttpClient();
        const JsonExchange::Answer answer = co_await JsonExchange::exchange(
            *client, std::move(request), JsonExchange::Decode::Lenient);
        // Only reached after an answer; when the exchange throws, the unique_ptr still destroys
        // the client.
        client->close();
        if (judge(answer) == Verdict::accepted) {
            QList<WizardBescheidFile> files = WizardAnswers::uploadedFiles(answer.json);
            co_return WizardLeistungsbescheidUploadResult::success(std::move(files));
        }
        // Every refusal lands here, also a 200 without success, so the status in the error can be
        // 200.
        logStatus("wizard.upload HTTP ", answer);
        std::optional<QString> message = WizardAnswers::failureMessage(answer.json);
        co_return WizardLeistungsbescheidUploadResult::error(answer.status, std::move(message));
    } catch (...) {
        logException("wizard.upload: ", std::current_exception());
    }
    // Status 0 marks a failure by exception, such as a missing id, an unreadable file or a broken
    // connection.
    co_return WizardLeistungsbescheidUploadResult::error(0, std::nullopt);
}

QCoro::Task<std::optional<QList<WizardBescheidFile>>>
WizardService::deleteLeistungsbescheid(qint64 fileId)
{
    try {
        Json fields = Json::object();
        fields["file_id"] = fileId;
        const JsonExchange::Answer answer =
            co_await post("delete_leistungsbescheid.php", fields, m_limits.json);
        if (!accepted(answer, "wizard.delete HTTP "))
            co_return std::nullopt;
        // The list comes from this answer, so no further request is made for it.
        co_return WizardAnswers::files(answer.json, "files");
    } catch (...) {
        logException("wizard.delete: ", std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<> WizardService::markDeviceBlocked(QDate birthDate)
{
    const auto store = PlatformRegistry::instance().get<PreferencesStore>();
    const QString key = PreferenceKeys::wizardBlockedUnder16Until;
    // What is saved is the end of the block and not the birth date, in the ISO format that
    // deviceBlockedUntil() parses.
    const QString until = wizardSixteenthBirthday(birthDate).toString(Qt::ISODateWithMs);
    co_await store->setString(key, until);
}

QCoro::Task<std::optional<QDateTime>> WizardService::deviceBlockedUntil()
{
    const auto store = PlatformRegistry::instance().get<PreferencesStore>();
    const QString key = PreferenceKeys::wizardBlockedUnder16Until;
    const std::optional<QString> stored = co_await store->getString(key);
    if (!stored)
        co_return std::nullopt;
    const QDateTime until = QDateTime::fromString(*stored, Qt::ISODateWithMs);
    // Text that is no date counts as no block, the same as a missing entry.
    if (!until.isValid())
        co_return std::nullopt;
    co_return until;
}

QCoro::Task<bool> WizardService::isDeviceBlocked()
{
    const std::optional<QDateTime> until = co_await deviceBlockedUntil();
    if (!until)
        co_return false;
    // The block ends at the stored moment itself. The entry is then removed, so later calls find
    // nothing and answer false directly.
    if (Clock::now() >= *until) {
        const auto store = PlatformRegistry::instance().get<PreferencesStore>();
        const QString key = PreferenceKeys::wizardBlockedUnder16Until;
        co_await store->remove(key);
        co_return false;
    }
    co_return true;
}

QCoro::Task<> WizardService::resetLocal()
{
    // Forgotten here at once, whatever the store does: the next use reads the store again and
    // removes the id first when this removal failed.
    m_anonymousId.reset();
    m_mitgliedernummer.reset();
    // Set before the removal is awaited, so a request that loads the id meanwhile also removes the
    // old one first. If the removal throws, the flag stays set and the error reaches the caller.
    m_removalPending = true;
    const QString key = SecureKeys::wizardAnonymousId;
    co_await secureStorage.remove(key);
    m_removalPending = false;
}
