#include "services/chat/anonymous_chat_answer.h"

#include "services/net/api_result.h"
#include "utils/clock.h"

#include <stdexcept>
#include <string>

namespace {

using Json = nlohmann::ordered_json;

// A JSON number cut to a whole number; nothing for anything else or a value out of range.
std::optional<qint64> anonChatWholeNumber(const Json *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer())
        return value->get<qint64>();
    return ApiResult::truncated(value->get<double>());
}

QString anonChatText(const Json *value)
{
    if (!value || !value->is_string())
        return {};
    return QString::fromStdString(value->get<std::string>());
}

QString anonChatRequiredText(const Json &object, const char *key)
{
    const auto *value = ApiResult::member(object, key);
    if (!value)
        throw std::runtime_error(std::string("missing \"") + key + "\"");
    if (!value->is_string())
        throw std::runtime_error(std::string("unexpected type of \"") + key + "\"");
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

bool AnonymousChatAnswer::succeeded(const Json &answer)
{
    const auto *success = ApiResult::member(answer, "success");
    return success && success->is_boolean() && success->get<bool>();
}

QString AnonymousChatAnswer::refusalReason(const Json &answer)
{
    const auto *message = ApiResult::member(answer, "message");
    if (!message)
        return QStringLiteral("null");
    if (message->is_string())
        return anonChatText(message);
    return QString::fromStdString(message->dump(-1, ' ', false, Json::error_handler_t::replace));
}

AnonymousChatSession AnonymousChatAnswer::readSession(const Json &answer)
{
    AnonymousChatSession session;
    session.mitgliedernummer = anonChatRequiredText(answer, "mitgliedernummer");
    session.name = anonChatRequiredText(answer, "name");
    // The socket authenticates as a guest without it; it only has to be there.
    anonChatRequiredText(answer, "token");
    const auto *conversation = ApiResult::member(answer, "conversation_id");
    if (!conversation)
        throw std::runtime_error("missing \"conversation_id\"");
    const std::optional<qint64> conversationId = anonChatWholeNumber(conversation);
    if (!conversationId)
        throw std::runtime_error("unexpected type of \"conversation_id\"");
    session.conversationId = *conversationId;
    return session;
}

QList<ChatMessage> AnonymousChatAnswer::readMessages(const Json &answer, qint64 conversationId)
{
    QList<ChatMessage> messages;
    const auto *items = ApiResult::member(answer, "items");
    if (!items)
        return messages;
    if (!items->is_array())
        throw std::runtime_error("unexpected type of \"items\"");
    for (const auto &item : *items) {
        if (std::optional<ChatMessage> message = readMessage(item, conversationId))
            messages.append(*message);
    }
    return messages;
}

std::optional<ChatMessage> AnonymousChatAnswer::readMessage(const Json &item, qint64 conversationId)
{
    if (!item.is_object())
        return std::nullopt;
    const std::optional<qint64> id = anonChatWholeNumber(ApiResult::member(item, "id"));
    const std::optional<qint64> senderId =
        anonChatWholeNumber(ApiResult::member(item, "sender_id"));
    if (!id || !senderId)
        return std::nullopt;
    ChatMessage message;
    message.id = *id;
    message.conversationId = conversationId;
    message.senderId = *senderId;
    message.senderName = anonChatText(ApiResult::member(item, "sender_name"));
    message.senderRole = anonChatText(ApiResult::member(item, "sender_role"));
    const auto *isAdmin = ApiResult::member(item, "is_admin");
    message.isAdmin = isAdmin && isAdmin->is_boolean() && isAdmin->get<bool>();
    message.message = anonChatText(ApiResult::member(item, "message"));
    const auto *createdAt = ApiResult::member(item, "created_at");
    if (createdAt && createdAt->is_string())
        message.createdAt = ChatMessage::parseCreatedAt(anonChatText(createdAt));
    if (!message.createdAt.isValid())
        message.createdAt = Clock::now();
    return message;
}

std::optional<qint64> AnonymousChatAnswer::readMessageId(const Json &answer)
{
    return anonChatWholeNumber(ApiResult::member(answer, "message_id"));
}
