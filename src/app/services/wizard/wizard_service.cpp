#include "services/wizard/wizard_service.h"

#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/http_client.h"
#include "services/net/http_client_factory.h"
#include "utils/exception_text.h"
#include "utils/secure_random.h"

#include <QTimer>

#include <cmath>
#include <coroutine>
#include <exception>
#include <stdexcept>
#include <vector>

// Concurrent first calls of ensureId wait for the one creation under way.
struct WizardService::IdFlight
{
    bool done = false;
    QString id;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    struct Waiter
    {
        std::shared_ptr<IdFlight> flight;

        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
        QString await_resume() const
        {
            if (flight->error)
                std::rethrow_exception(flight->error);
            return flight->id;
        }
    };

    void finish()
    {
        done = true;
        for (const auto waiter : std::exchange(waiters, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }
};

namespace {

const QString wizardTag = QStringLiteral("WIZ");
constexpr int wizardIdBytes = 16;
constexpr int wizardMinimumStoredIdLength = 16;

QUrl wizardEndpoint(const char *file)
{
    return QUrl(AppSettings::instance().apiBase()
                + QLatin1String(PlatformIdentity::Endpoint::wizard) + QLatin1String(file));
}

[[noreturn]] void wizardWrongType(const char *key)
{
    throw std::runtime_error(std::string("unexpected type of \"") + key + "\"");
}

// The value under `key`, or nullptr when it is absent or null.
const nlohmann::ordered_json *wizardMember(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> wizardOptionalText(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = wizardMember(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wizardWrongType(key);
    return QString::fromStdString(value->get<std::string>());
}

// A stage-record date: "YYYY-MM-DD HH:MM:SS" as local time; anything else gives nothing.
std::optional<QDateTime> wizardParseDt(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = wizardMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    QString text = QString::fromStdString(value->get<std::string>());
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        text[blank] = QLatin1Char('T');
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

WizardStufeApproval wizardParseApproval(const nlohmann::ordered_json &object)
{
    WizardStufeApproval approval;
    if (auto decision = wizardOptionalText(object, "decision"))
        approval.decision = *decision;
    if (auto name = wizardOptionalText(object, "approver_name"))
        approval.approverName = *name;
    approval.approvedAt = wizardParseDt(object, "approved_at");
    return approval;
}

WizardStufeStatus wizardParseStufe(const nlohmann::ordered_json &object)
{
    WizardStufeStatus stufe;
    const auto *number = wizardMember(object, "stufe");
    if (!number || !number->is_number())
        throw std::runtime_error("stage record without \"stufe\"");
    stufe.stufe = int(std::trunc(number->get<double>()));
    if (auto status = wizardOptionalText(object, "status"))
        stufe.status = *status;
    stufe.ausgefuelltAm = wizardParseDt(object, "ausgefuellt_am");
    stufe.geprueftAm = wizardParseDt(object, "geprueft_am");
    if (const auto *note = wizardMember(object, "notiz");
        note && note->is_string() && !note->get<std::string>().empty())
        stufe.notiz = QString::fromStdString(note->get<std::string>());
    if (const auto *approvals = wizardMember(object, "approvals")) {
        if (!approvals->is_array())
            wizardWrongType("approvals");
        for (const auto &item : *approvals) {
            if (item.is_object())
                stufe.approvals.append(wizardParseApproval(item));
        }
    }
    return stufe;
}

} // namespace

WizardService &WizardService::instance()
{
    static auto *service = new WizardService();
    return *service;
}

WizardService::WizardService()
    : m_client(HttpClientFactory::createPinnedHttpClient())
{}

void WizardService::resetForTests()
{
    WizardService &service = instance();
    service.m_client = HttpClientFactory::createPinnedHttpClient();
    service.m_anonymousId.reset();
    service.m_idInFlight.reset();
}

HttpHeaders WizardService::headers(bool includeJson)
{
    HttpHeaders headers;
    if (includeJson)
        headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("User-Agent"), QByteArray(PlatformIdentity::userAgent)});
    // Read anew for every request: registration may have issued a key meanwhile.
    if (const auto deviceKey = DeviceKeyService::instance().deviceKey();
        deviceKey && !deviceKey->isEmpty())
        headers.append({QByteArray("X-Device-Key"), deviceKey->toUtf8()});
    return headers;
}

QCoro::Task<QString> WizardService::ensureId()
{
    // Copies: QCoro moves from an lvalue handed to co_return.
    if (m_anonymousId)
        co_return QString(*m_anonymousId);
    if (m_idInFlight) {
        IdFlight::Waiter waiter{m_idInFlight};
        co_return co_await waiter;
    }
    auto flight = std::make_shared<IdFlight>();
    m_idInFlight = flight;
    try {
        flight->id = co_await loadOrMakeId();
    } catch (...) {
        flight->error = std::current_exception();
    }
    if (m_idInFlight == flight)
        m_idInFlight.reset();
    if (!flight->error)
        m_anonymousId = flight->id;
    flight->finish();
    if (flight->error)
        std::rethrow_exception(flight->error);
    co_return QString(flight->id);
}

QCoro::Task<QString> WizardService::loadOrMakeId()
{
    const std::optional<QString> stored =
        co_await secureStorage.read(SecureKeys::wizardAnonymousId);
    if (stored && stored->size() >= wizardMinimumStoredIdLength)
        co_return *stored;
    const QString id = SecureRandom::hex(wizardIdBytes);
    co_await secureStorage.write(SecureKeys::wizardAnonymousId, id);
    co_return id;
}

std::optional<WizardStatusProbe> WizardService::parseStatusProbe(const Json &answer)
{
    if (!answer.is_object())
        throw std::runtime_error("answer is no JSON object");
    // Only the boolean true counts; "true" or 1 do not.
    const auto success = answer.find("success");
    if (success == answer.end() || !success->is_boolean() || !success->get<bool>())
        return std::nullopt;
    WizardStatusProbe probe;
    if (const auto *stufen = wizardMember(answer, "stufen")) {
        if (!stufen->is_array())
            wizardWrongType("stufen");
        for (const auto &item : *stufen) {
            if (item.is_object())
                probe.stufen.append(wizardParseStufe(item));
        }
    }
    probe.mitgliedernummer = wizardOptionalText(answer, "mitgliedernummer");
    if (const auto *userId = wizardMember(answer, "user_id")) {
        if (!userId->is_number())
            wizardWrongType("user_id");
        probe.userId = qint64(std::trunc(userId->get<double>()));
    }
    probe.status = wizardOptionalText(answer, "status");
    const auto isTrue = [&answer](const char *key) {
        const auto *value = wizardMember(answer, key);
        return value && value->is_boolean() && value->get<bool>();
    };
    probe.isActive = isTrue("is_active");
    probe.isMinor = isTrue("is_minor");
    return probe;
}

QCoro::Task<std::optional<WizardStatusProbe>> WizardService::checkUserStatus()
{
    try {
        const QString id = co_await ensureId();
        Json body = Json::object();
        body["anonymous_id"] = id.toStdString();
        HttpClient *client = m_client.get();
        const HttpResponse response =
            co_await client->post(wizardEndpoint("check_status.php"), headers(),
                                  QString::fromStdString(body.dump()), checkStatusLimit);
        if (response.statusCode != 200)
            co_return std::nullopt;
        co_return parseStatusProbe(response.decodeJson());
    } catch (...) {
        LoggerService::instance().error(QStringLiteral("wizard.checkUserStatus: ")
                                            + exceptionText(std::current_exception()),
                                        wizardTag);
    }
    co_return std::nullopt;
}
