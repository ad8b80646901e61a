#pragma once

#include "services/chat/anonymous_chat_session.h"
#include "services/chat/chat_message.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The answers of the anonymous support chat's REST calls (init, messages, send), read as the
// service uses them. Plain functions over decoded JSON, free of the requests.
class AnonymousChatAnswer
{
public:
    using Json = nlohmann::ordered_json;

    // "success" is exactly true.
    static bool succeeded(const Json &answer);
    // The refusal's "message" for the log: the text, another value as JSON, "null" when absent.
    static QString refusalReason(const Json &answer);

    // The init answer read: a session only when "mitgliedernummer" and "name" are texts,
    // "token" is a text (checked, never kept) and "conversation_id" is a number. Throws
    // std::runtime_error naming the faulty key otherwise.
    static AnonymousChatSession readSession(const Json &answer);
    // The messages answer's "items" as messages of the conversation, in the server's order;
    // absent or null gives none. Throws std::runtime_error when "items" is no list.
    static QList<ChatMessage> readMessages(const Json &answer, qint64 conversationId);
    // One poll item as a message of the conversation; nothing when "id" or "sender_id" is not a
    // number or the item is no object. Other fields of another kind take their defaults.
    static std::optional<ChatMessage> readMessage(const Json &item, qint64 conversationId);
    // "message_id" cut to a whole number; nothing when absent, null or not a number.
    static std::optional<qint64> readMessageId(const Json &answer);
};
