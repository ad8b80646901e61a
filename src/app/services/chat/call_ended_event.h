#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// The peer hung up ("call_ended").
struct CallEndedEvent
{
    qint64 conversationId = 0; // "conversation_id"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static CallEndedEvent fromJson(const nlohmann::ordered_json &frame);
};
