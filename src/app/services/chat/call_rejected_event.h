#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The peer refused the call ("call_rejected").
struct CallRejectedEvent
{
    qint64 conversationId = 0;                   // "conversation_id"
    QString reason = QStringLiteral("rejected"); // "reason"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static CallRejectedEvent fromJson(const nlohmann::ordered_json &frame);
};
