#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// Disappearing messages that have expired ("message_expired").
struct MessageExpiredEvent
{
    qint64 conversationId = 0; // "conversation_id"
    QList<qint64> messageIds;  // "message_ids"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static MessageExpiredEvent fromJson(const nlohmann::ordered_json &frame);
};
