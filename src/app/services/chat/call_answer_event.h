#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The peer took the call ("call_answer").
struct CallAnswerEvent
{
    qint64 conversationId = 0;                  // "conversation_id"
    QString answererName;                       // "answerer_name"
    QString sdp;                                // "sdp"
    QString sdpType = QStringLiteral("answer"); // "sdp_type"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static CallAnswerEvent fromJson(const nlohmann::ordered_json &frame);
};
