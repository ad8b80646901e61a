#pragma once

#include "services/chat/live_chat_attachment.h"
#include "services/chat/live_chat_stamp.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct ChatMessage;

// One row of the member's live chat: a message as the history delivers it, or the same for a
// message from the socket and for what the member sent or uploaded. Every key of the message
// entry is a field; absent keys stay absent. The list and its bubbles read these fields (and
// the rules below), never JSON keys or date text.
struct LiveChatEntry
{
    // "id" as a whole number: a number or the text of one name the same message. Nothing when
    // absent or neither (such an entry can be neither marked read nor reacted to).
    std::optional<qint64> id;
    // The text shown; nothing once the message expired (or when the entry has none).
    std::optional<QString> message;
    // The untranslated text of a history entry; never shown.
    std::optional<QString> originalMessage;
    std::optional<qint64> senderId;
    std::optional<QString> senderName;
    // Absent counts as "mitglied".
    std::optional<QString> senderRole;
    // Written by this member ("is_own" exactly true).
    bool isOwn = false;
    // As written; absent stays absent (the bubble then shows no time).
    std::optional<LiveChatStamp> createdAt;
    // "sent", "delivered" or "read"; absent counts as "sent".
    std::optional<QString> status;
    bool isRead = false;
    std::optional<LiveChatStamp> readAt;
    std::optional<LiveChatStamp> expiresAt;
    // Set when the server reported the message's expiry: the entry has no bubble any more.
    std::optional<LiveChatStamp> deletedAt;
    QList<LiveChatAttachment> attachments;
    // The key of the emotion set on the message; absent means none.
    std::optional<QString> reaction;

    enum class Tick {
        Sent,      // one tick, faint
        Delivered, // two ticks, faint
        Read,      // two ticks, light blue
    };

    // An element of the history's "messages" (anything but an object gives an empty entry).
    static LiveChatEntry fromHistory(const nlohmann::ordered_json &item);
    // A message of another sender from the socket: its id, text, sender and time.
    static LiveChatEntry fromSocket(const ChatMessage &message);
    // The member's own message: the text as sent (or the upload's), the member's name, the
    // server's time or, without one, the local time now.
    static LiveChatEntry own(std::optional<qint64> id, const QString &text, const QString &name,
                             std::optional<QString> createdAt);

    // A whole number, or a text holding one; nothing else (a number past 64 bits neither).
    static std::optional<qint64> wholeNumber(const nlohmann::ordered_json &value);

    bool hasId(qint64 messageId) const { return id && *id == messageId; }
    QString statusOr() const { return status.value_or(QStringLiteral("sent")); }

    // Whether the entry has a bubble: not after its deletion, nor once read without a text.
    bool isShown() const;
    // The purple name line of others' bubbles: staff (any role but "mitglied") only.
    std::optional<QString> senderLabel() const;
    Tick tick() const;
    // How far a read message has come towards its deletion, 0 … 1; nothing when it has no bar.
    std::optional<double> expiryProgress(const QDateTime &now) const;
    // An expiry still ahead of `now`: the countdown keeps redrawing while one is.
    bool expiresAfter(const QDateTime &now) const;
    // "09:05" for today, "5.3. 09:05" for another day; "" without a readable time. The stamp's
    // own fields are shown, without converting a zone.
    QString timeText(const QDate &today) const;

    // The message turned read: status "read", read now unless a time is there, and the expiry
    // when one is given.
    void markRead(const std::optional<QString> &expiry);
    // The server deleted the message: no text, no attachments, and the deletion time now.
    void expire();
};
