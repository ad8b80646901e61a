#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// One chat message as the chat socket delivers it in a "new_message" frame (the anonymous
// chat makes the same record from its REST answers).
struct ChatMessage
{
    qint64 id = 0;             // "message_id"
    qint64 conversationId = 0; // "conversation_id"
    qint64 senderId = 0;       // "sender_id"
    QString senderName;        // "sender_name"
    QString senderRole;        // "sender_role"
    bool isAdmin = false;      // "is_admin"
    // "translated_message" when it is there and not empty, else "message". The member's own
    // messages always carry the text as written.
    QString message;
    // "created_at" as written (ISO 8601); the local time of reading when absent or unreadable.
    QDateTime createdAt;
    // Sent by the member (or guest) this connection speaks for: see isOwnFrame.
    bool isOwn = false;

    // Reads a message frame; `ownNumber` is the member or guest number the socket speaks for
    // (empty: none). Absent and null keys take their defaults; a key of another JSON type
    // throws std::invalid_argument.
    static ChatMessage fromJson(const nlohmann::ordered_json &frame, const QString &ownNumber = {});
    // The frame is the member's own message when `ownNumber` is not empty and either
    // "sender_mitgliedernummer" or "sender_id", turned into text, equals it.
    static bool isOwnFrame(const nlohmann::ordered_json &frame, const QString &ownNumber);
    // "created_at" read by IsoDateTime ("2025-03-01T09:30:00Z", "2025-03-01 09:30:00", …) with
    // at least the hour; without a zone it is the local time of the zone the system had when
    // the app started. An invalid value for a date alone or anything else.
    static QDateTime parseCreatedAt(const QString &text);
};
