#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Someone is typing in a conversation ("typing").
struct TypingEvent
{
    QString userName;     // "user_name"
    bool isAdmin = false; // "is_admin"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static TypingEvent fromJson(const nlohmann::ordered_json &frame);
};
