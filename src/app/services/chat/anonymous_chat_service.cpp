#include "services/chat/anonymous_chat_service.h"
#include "services/core/request_profiles.h"

#include "services/chat/anonymous_chat_answer.h"
#include "services/core/app_settings.h"
#include "services/core/http_client_factory.h"
#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/net/http_client.h"
#include "services/net/network_error.h"
#include "services/platform/app_version.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/clock.h"
#include "utils/exception_text.h"
#include "utils/secure_random.h"
#include "utils/service_holder.h"

namespace {

const QString anonChatTag = QStringLiteral("AnonChat");
constexpr int anonChatIdBytes = 16;
constexpr int anonChatMinimumStoredIdLength = 16;

void anonChatLogError(const QString &message)
{
    LoggerService::instance().error(message, anonChatTag);
}

} // namespace

AnonymousChatService &AnonymousChatService::instance()
{
    static auto *service = new AnonymousChatService();
    static const bool held =
        ServiceHolder::enter(QStringLiteral("AnonymousChatService"),
                             {QStringLiteral("LoggerService"), QStringLiteral("LanguageService")},
                             &AnonymousChatService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

AnonymousChatService::AnonymousChatService()
    : m_client(HttpClientFactory::createPinnedHttpClient())
{}

void AnonymousChatService::resetForTests()
{
    AnonymousChatService &service = instance();
    service.m_client = HttpClientFactory::createPinnedHttpClient();
    service.m_anonymousId.reset();
    service.m_limits = Limits{};
}

void AnonymousChatService::setLimitsForTests(Limits limits)
{
    instance().m_limits = limits;
}

HttpHeaders AnonymousChatService::headers()
{
    return RequestProfiles::json().with();
}

QCoro::Task<QString> AnonymousChatService::ensureId()
{
    // Copies: QCoro moves from an lvalue handed to co_return.
    if (m_anonymousId)
        co_return QString(*m_anonymousId);
    const std::shared_ptr<PreferencesStore> preferences =
        PlatformRegistry::instance().get<PreferencesStore>();
    const QString idKey = PreferenceKeys::anonymousChatId;
    std::optional<QString> stored = co_await preferences->getString(idKey);
    QString id;
    if (stored && stored->size() >= anonChatMinimumStoredIdLength) {
        id = *stored;
    } else {
        id = SecureRandom::hex(anonChatIdBytes);
        co_await preferences->setString(idKey, id);
    }
    m_anonymousId = id;
    const QString firstOpenKey = PreferenceKeys::anonymousChatFirstOpenAt;
    const bool hasFirstOpen = co_await preferences->containsKey(firstOpenKey);
    if (!hasFirstOpen) {
        const QString now = Clock::now().toUTC().toString(Qt::ISODateWithMs);
        co_await preferences->setString(firstOpenKey, now);
    }
    co_return id;
}

QCoro::Task<JsonExchange::Answer> AnonymousChatService::post(const char *file, Json body,
                                                             std::chrono::milliseconds limit)
{
    HttpRequest request;
    request.method = "POST";
    request.url = AppSettings::instance().apiUrl(
        QLatin1String(PlatformIdentity::Endpoint::anonymousChat) + QLatin1String(file));
    request.headers = headers();
    request.body = JsonExchange::dump(body);
    request.timeout = limit;
    HttpClient *client = m_client.get();
    JsonExchange::Answer answer =
        co_await JsonExchange::exchange(*client, std::move(request), JsonExchange::Decode::Lenient);
    co_return answer;
}

bool AnonymousChatService::succeeded(const JsonExchange::Answer &answer)
{
    return AnonymousChatAnswer::succeeded(JsonExchange::object(answer));
}

QCoro::Task<std::optional<AnonymousChatSession>> AnonymousChatService::startSession()
{
    try {
        const QString id = co_await ensureId();
        const std::shared_ptr<PreferencesStore> preferences =
            PlatformRegistry::instance().get<PreferencesStore>();
        const QString firstOpenKey = PreferenceKeys::anonymousChatFirstOpenAt;
        const std::optional<QString> firstOpenAt = co_await preferences->getString(firstOpenKey);
        const std::shared_ptr<AppVersion> appVersion =
            PlatformRegistry::instance().get<AppVersion>();
        const QString version = co_await appVersion->version();
        Json body = Json::object();
        body["anonymous_id"] = id.toStdString();
        body["language"] = LanguageService::instance().currentCode().toStdString();
        body["platform"] = PlatformIdentity::platform;
        body["app_version"] = version.toStdString();
        if (firstOpenAt)
            body["first_open_at"] = firstOpenAt->toStdString();
        const JsonExchange::Answer answer = co_await post("init.php", body, m_limits.init);
        if (answer.status != 200) {
            anonChatLogError(QStringLiteral("anonymous chat init HTTP ")
                             + QString::number(answer.status));
            co_return std::nullopt;
        }
        if (!succeeded(answer)) {
            anonChatLogError(QStringLiteral("anonymous chat init failed: ")
                             + AnonymousChatAnswer::refusalReason(answer.json));
            co_return std::nullopt;
        }
        co_return AnonymousChatAnswer::readSession(answer.json);
    } catch (...) {
        anonChatLogError(exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<ChatMessage>> AnonymousChatService::fetchMessages(qint64 conversationId,
                                                                    qint64 lastMessageId)
{
    QList<ChatMessage> messages;
    try {
        const QString id = co_await ensureId();
        Json body = Json::object();
        body["anonymous_id"] = id.toStdString();
        body["conversation_id"] = conversationId;
        body["last_message_id"] = lastMessageId;
        const JsonExchange::Answer answer = co_await post("messages.php", body, m_limits.messages);
        if (answer.status != 200 || !succeeded(answer))
            co_return messages;
        messages = AnonymousChatAnswer::readMessages(answer.json, conversationId);
    } catch (...) {
        anonChatLogError(QStringLiteral("fetchMessages: ")
                         + exceptionText(std::current_exception()));
        messages.clear();
    }
    co_return messages;
}

QCoro::Task<std::optional<qint64>> AnonymousChatService::sendMessage(qint64 conversationId,
                                                                     QString message)
{
    try {
        const QString id = co_await ensureId();
        Json body = Json::object();
        body["anonymous_id"] = id.toStdString();
        body["conversation_id"] = conversationId;
        body["message"] = message.toStdString();
        const JsonExchange::Answer answer = co_await post("send.php", body, m_limits.send);
        if ((answer.status == 200 || answer.status == 201) && succeeded(answer))
            co_return AnonymousChatAnswer::readMessageId(answer.json);
        anonChatLogError(QStringLiteral("sendMessage HTTP ") + QString::number(answer.status)
                         + QStringLiteral(": ") + QString::fromUtf8(answer.body));
    } catch (...) {
        anonChatLogError(QStringLiteral("sendMessage: ") + exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}
