#pragma once

#include "services/chat/live_chat_entry.h"
#include "services/chat/support_status.h"

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// The member's live chat over the REST interface, with its answers read into types: the
// conversation's start, its history, sending, marking read, reactions, attachments, the
// support status and the network reading of the strip. A network failure, an open breaker or
// an unreadable body still comes out as the exception of the REST client; a refusal is an
// answer without success, with the server's "message" when it gave one.
class LiveChatClient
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

    static QCoro::Task<Started> start(QString mitgliedernummer);
    static QCoro::Task<History> history(qint64 conversationId, QString mitgliedernummer);
    // The text as typed (trimmed); the own entry carries the member's name.
    static QCoro::Task<Sent> send(qint64 conversationId, QString mitgliedernummer, QString text,
                                  QString memberName);
    static QCoro::Task<Marked> markRead(qint64 conversationId, QList<qint64> messageIds,
                                        QString mitgliedernummer);
    // True when the server stored it. An empty key withdraws the member's reaction.
    static QCoro::Task<bool> react(qint64 conversationId, qint64 messageId,
                                   QString mitgliedernummer, QString reaction);
    static QCoro::Task<Uploaded> upload(qint64 conversationId, QStringList filePaths,
                                        std::optional<QString> message, QString mitgliedernummer,
                                        QString memberName);
    static QCoro::Task<Downloaded> download(qint64 attachmentId, QString mitgliedernummer);
    static QCoro::Task<std::optional<SupportStatus>> supportStatus();
    // Never fails.
    static QCoro::Task<NetworkReading> networkReading();

    // The readers of the answers above, for tests and the fuzz target.
    static Started readStart(const Json &answer);
    static History readHistory(const Json &answer);
    static Sent readSent(const Json &answer, const QString &text, const QString &memberName);
    static Marked readMarked(const Json &answer);
    static Uploaded readUploaded(const Json &answer, const QString &memberName);
    static Downloaded readDownloaded(const Json &answer);
    static NetworkReading readNetwork(const Json &info);
};
