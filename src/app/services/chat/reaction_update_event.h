#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// A message's reaction changed ("reaction_update").
struct ReactionUpdateEvent
{
    qint64 conversationId = 0;       // "conversation_id"
    qint64 messageId = 0;            // "message_id"
    std::optional<QString> reaction; // "reaction" as text; none when absent or empty

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static ReactionUpdateEvent fromJson(const nlohmann::ordered_json &frame);
};
