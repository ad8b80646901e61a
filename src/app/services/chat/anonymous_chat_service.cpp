#include "services/chat/anonymous_chat_service.h"

#include "services/core/language_service.h"
#include "services/core/logger_service.h"
#include "services/core/platform_identity.h"
#include "services/core/storage_keys.h"
#include "services/net/http_client.h"
#include "services/net/http_client_factory.h"
#include "services/net/network_error.h"
#include "services/platform/app_version.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "utils/clock.h"
#include "utils/exception_text.h"
#include "utils/secure_random.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

const QString anonChatTag = QStringLiteral("AnonChat");
constexpr int anonChatIdBytes = 16;
constexpr int anonChatMinimumStoredIdLength = 16;

const nlohmann::ordered_json *anonChatMember(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A JSON number cut to a whole number; nothing for anything else or a value out of range.
std::optional<qint64> anonChatWholeNumber(const nlohmann::ordered_json *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    const double number = std::trunc(value->get<double>());
    if (!std::isfinite(number) || number < double(std::numeric_limits<qint64>::min())
        || number >= double(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return qint64(number);
}

QString anonChatText(const nlohmann::ordered_json *value)
{
    if (!value || !value->is_string())
        return {};
    return QString::fromStdString(value->get<std::string>());
}

QString anonChatRequiredText(const nlohmann::ordered_json &object, const char *key)
{
    const auto *value = anonChatMember(object, key);
    if (!value)
        throw std::runtime_error(std::string("missing \"") + key + "\"");
    if (!value->is_string())
        throw std::runtime_error(std::string("unexpected type of \"") + key + "\"");
    return QString::fromStdString(value->get<std::string>());
}

void anonChatLogError(const QString &message)
{
    LoggerService::instance().error(message, anonChatTag);
}

} // namespace

AnonymousChatService &AnonymousChatService::instance()
{
    static auto *service = new AnonymousChatService();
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
    HttpHeaders headers;
    headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("User-Agent"), QByteArray(PlatformIdentity::userAgent)});
    return headers;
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
    request.url = JsonExchange::endpoint(QLatin1String(PlatformIdentity::Endpoint::anonymousChat)
                                         + QLatin1String(file));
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
    const Json &object = JsonExchange::object(answer);
    const auto *success = anonChatMember(object, "success");
    return success && success->is_boolean() && success->get<bool>();
}

AnonymousChatSession AnonymousChatService::readSession(const Json &answer)
{
    AnonymousChatSession session;
    session.mitgliedernummer = anonChatRequiredText(answer, "mitgliedernummer");
    session.name = anonChatRequiredText(answer, "name");
    // The socket authenticates as a guest without it; it only has to be there.
    anonChatRequiredText(answer, "token");
    const auto *conversation = anonChatMember(answer, "conversation_id");
    if (!conversation)
        throw std::runtime_error("missing \"conversation_id\"");
    const std::optional<qint64> conversationId = anonChatWholeNumber(conversation);
    if (!conversationId)
        throw std::runtime_error("unexpected type of \"conversation_id\"");
    session.conversationId = *conversationId;
    return session;
}

std::optional<ChatMessage> AnonymousChatService::readMessage(const Json &item,
                                                             qint64 conversationId)
{
    if (!item.is_object())
        return std::nullopt;
    const std::optional<qint64> id = anonChatWholeNumber(anonChatMember(item, "id"));
    const std::optional<qint64> senderId = anonChatWholeNumber(anonChatMember(item, "sender_id"));
    if (!id || !senderId)
        return std::nullopt;
    ChatMessage message;
    message.id = *id;
    message.conversationId = conversationId;
    message.senderId = *senderId;
    message.senderName = anonChatText(anonChatMember(item, "sender_name"));
    message.senderRole = anonChatText(anonChatMember(item, "sender_role"));
    const auto *isAdmin = anonChatMember(item, "is_admin");
    message.isAdmin = isAdmin && isAdmin->is_boolean() && isAdmin->get<bool>();
    message.message = anonChatText(anonChatMember(item, "message"));
    const auto *createdAt = anonChatMember(item, "created_at");
    if (createdAt && createdAt->is_string())
        message.createdAt = ChatMessage::parseCreatedAt(anonChatText(createdAt));
    if (!message.createdAt.isValid())
        message.createdAt = Clock::now();
    return message;
}

std::optional<qint64> AnonymousChatService::readMessageId(const Json &answer)
{
    return anonChatWholeNumber(anonChatMember(answer, "message_id"));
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
            const auto *message = anonChatMember(answer.json, "message");
            QString reason = QStringLiteral("null");
            if (message)
                reason = message->is_string() ? anonChatText(message)
                                              : QString::fromStdString(message->dump(
                                                  -1, ' ', false, Json::error_handler_t::replace));
            anonChatLogError(QStringLiteral("anonymous chat init failed: ") + reason);
            co_return std::nullopt;
        }
        co_return readSession(answer.json);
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
        const auto *items = anonChatMember(answer.json, "items");
        if (items && !items->is_array())
            throw std::runtime_error("unexpected type of \"items\"");
        if (items) {
            for (const auto &item : *items) {
                if (std::optional<ChatMessage> message = readMessage(item, conversationId))
                    messages.append(*message);
            }
        }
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
            co_return readMessageId(answer.json);
        anonChatLogError(QStringLiteral("sendMessage HTTP ") + QString::number(answer.status)
                         + QStringLiteral(": ") + QString::fromUtf8(answer.body));
    } catch (...) {
        anonChatLogError(QStringLiteral("sendMessage: ") + exceptionText(std::current_exception()));
    }
    co_return std::nullopt;
}
