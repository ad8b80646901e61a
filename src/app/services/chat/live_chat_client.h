#pragma once

#include "services/chat/live_chat_answers.h"
#include "services/chat/support_status.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The member's live chat over the REST interface, with its answers read into types
// (LiveChatAnswers): the conversation's start, its history, sending, marking read, reactions,
// attachments, the support status and the network reading of the strip. A network failure, an open
// breaker or an unreadable body still comes out as the exception of the REST client; a refusal is
// an answer without success, with the server's "message" when it gave one.
class LiveChatClient
{
public:
    using Outcome = LiveChatAnswers::Outcome;
    using Started = LiveChatAnswers::Started;
    using History = LiveChatAnswers::History;
    using Sent = LiveChatAnswers::Sent;
    using Marked = LiveChatAnswers::Marked;
    using Uploaded = LiveChatAnswers::Uploaded;
    using Downloaded = LiveChatAnswers::Downloaded;
    using NetworkReading = LiveChatAnswers::NetworkReading;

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
};
