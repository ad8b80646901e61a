#pragma once

#include "services/chat/live_chat_entry.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The answers of the member's live chat's REST calls, read once into types: "success" and the
// server's "message" on a refusal, and what each call returns.
class LiveChatAnswers
{
public:
    using Json = nlohmann::ordered_json;

    // "success" and, when it is not true, the server's "message".
    struct Outcome
    {
        bool success = false;
        std::optional<QString> message;
    };
    struct Started : Outcome
    {
        // "conversation_id", a whole number or the text of one.
        std::optional<qint64> conversationId;
    };
    struct History : Outcome
    {
        // "messages" in the answer's order (absent: none).
        QList<LiveChatEntry> entries;
    };
    struct Sent : Outcome
    {
        // The member's own entry, on success.
        std::optional<LiveChatEntry> entry;
    };
    struct Marked : Outcome
    {
        // The expiry the server set for a message id ("messages" or "data"."messages").
        QHash<qint64, QString> expiries;
    };
    struct Uploaded : Outcome
    {
        // The member's own entry with its attachments, on success.
        std::optional<LiveChatEntry> entry;
        // What the socket announces to the other side (the text, or "[Dateien]").
        QString announcement;
    };
    struct Downloaded : Outcome
    {
        // The file's bytes (decoded from Base64) and its name as the server gave it; either
        // may be missing from a successful answer.
        std::optional<QByteArray> content;
        std::optional<QString> filename;
        // The content was there but is no Base64.
        bool undecodable = false;
    };
    // The network strip's reading.
    struct NetworkReading
    {
        QString connectionType = QStringLiteral("unknown");
        int latency = -1;
        QString quality = QStringLiteral("offline");
    };

    // The readers.
    static Started readStart(const Json &answer);
    static History readHistory(const Json &answer);
    static Sent readSent(const Json &answer, const QString &text, const QString &memberName);
    static Marked readMarked(const Json &answer);
    static Uploaded readUploaded(const Json &answer, const QString &memberName);
    static Downloaded readDownloaded(const Json &answer);
    static NetworkReading readNetwork(const Json &info);
};
