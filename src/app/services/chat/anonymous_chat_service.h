#pragma once

#include "services/chat/anonymous_chat_session.h"
#include "services/chat/chat_message.h"
#include "services/net/http_request.h"
#include "services/net/json_exchange.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class HttpClient;

// The REST client of the anonymous support chat, for visitors and applicants without an
// account. The server knows the visitor only by a random id kept in the preferences (the chat
// must work without a keyring), beside the time of the first use on this installation. Requests
// go over the pinned client with only a JSON content type and the user agent: no token, no
// device key. No operation throws: failures are logged under "AnonChat" and give the
// operation's empty result.
class AnonymousChatService
{
public:
    using Json = nlohmann::ordered_json;

    // Each limit covers the whole exchange.
    struct Limits
    {
        std::chrono::milliseconds init{15000};
        std::chrono::milliseconds messages{10000};
        std::chrono::milliseconds send{15000};
    };

    static AnonymousChatService &instance();

    // The anonymous id: 32 lower-case hexadecimal digits, made once and kept under
    // "anonymous_chat_id" (a stored value shorter than 16 characters is replaced; a longer one
    // is used as it is). Also keeps the first-open time once. Store failures reach the caller.
    QCoro::Task<QString> ensureId();

    // Opens (or resumes, as the server decides) the chat of this id; nothing on any failure.
    QCoro::Task<std::optional<AnonymousChatSession>> startSession();
    // The conversation's messages above `lastMessageId`, in the server's order; items without
    // a numeric "id" or "sender_id" and items that are no objects are skipped. Empty on any
    // failure.
    QCoro::Task<QList<ChatMessage>> fetchMessages(qint64 conversationId, qint64 lastMessageId);
    // The new message's id; nothing on failure.
    QCoro::Task<std::optional<qint64>> sendMessage(qint64 conversationId, QString message);

    // The answers are read by AnonymousChatAnswer.

    // Exactly "Content-Type" and "User-Agent".
    static HttpHeaders headers();

    // Shorter limits for tests of late answers; resetForTests restores the real ones.
    static void setLimitsForTests(Limits limits);
    // A fresh pinned client for the current trust settings; forgets the cached id.
    static void resetForTests();

private:
    AnonymousChatService();

    QCoro::Task<JsonExchange::Answer> post(const char *file, Json body,
                                           std::chrono::milliseconds limit);
    static bool succeeded(const JsonExchange::Answer &answer);

    std::unique_ptr<HttpClient> m_client;
    std::optional<QString> m_anonymousId;
    Limits m_limits;
};
