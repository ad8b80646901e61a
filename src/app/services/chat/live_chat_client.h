#pragma once

#include "services/chat/live_chat_answers.h"
#include "services/chat/support_status.h"
#include "services/net/service_answer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The member's live chat over the REST interface, with its answers read into types
// (LiveChatAnswers): the conversation's start, its history, sending, marking read, reactions,
// attachments, the support status and the network reading of the strip. Nothing here throws: a
// refusal is a ServiceFailure of the kind Refused with the server's "message" when it gave one;
// a network failure, an open breaker or an unreadable body is the failure of its kind.
class LiveChatClient
{
public:
    using Started = LiveChatAnswers::Started;
    using History = LiveChatAnswers::History;
    using Sent = LiveChatAnswers::Sent;
    using Marked = LiveChatAnswers::Marked;
    using Uploaded = LiveChatAnswers::Uploaded;
    using Downloaded = LiveChatAnswers::Downloaded;
    using NetworkReading = LiveChatAnswers::NetworkReading;

    static QCoro::Task<ServiceAnswer<Started>> start(QString mitgliedernummer);
    static QCoro::Task<ServiceAnswer<History>> history(qint64 conversationId,
                                                       QString mitgliedernummer);
    // The text as typed (trimmed); the own entry carries the member's name.
    static QCoro::Task<ServiceAnswer<Sent>> send(qint64 conversationId, QString mitgliedernummer,
                                                 QString text, QString memberName);
    static QCoro::Task<ServiceAnswer<Marked>>
    markRead(qint64 conversationId, QList<qint64> messageIds, QString mitgliedernummer);
    // Done when the server stored it. An empty key withdraws the member's reaction.
    static QCoro::Task<ServiceAnswer<void>> react(qint64 conversationId, qint64 messageId,
                                                  QString mitgliedernummer, QString reaction);
    static QCoro::Task<ServiceAnswer<Uploaded>> upload(qint64 conversationId, QStringList filePaths,
                                                       std::optional<QString> message,
                                                       QString mitgliedernummer,
                                                       QString memberName);
    // An attachment without a numeric id is not asked for. Content that is no Base64 fails
    // unless the answer names no file either (then, as for missing content, the answer holds
    // no content and the caller says the file could not be loaded).
    static QCoro::Task<ServiceAnswer<Downloaded>> download(std::optional<qint64> attachmentId,
                                                           QString mitgliedernummer);
    // Saves a downloaded attachment under `name` (made safe) in the private folder, under a new
    // name; answers the path written.
    static ServiceAnswer<QString> saveAttachment(const QString &name, const QByteArray &content);
    // A refusal when the answer does not say "success".
    static QCoro::Task<ServiceAnswer<SupportStatus>> supportStatus();
    // Never fails.
    static QCoro::Task<NetworkReading> networkReading();
};
