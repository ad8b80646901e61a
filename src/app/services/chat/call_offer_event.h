#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// An incoming call ("call_offer").
struct CallOfferEvent
{
    qint64 conversationId = 0;                 // "conversation_id"
    QString callerId;                          // "caller_id" turned into text
    QString callerName;                        // "caller_name"
    QString sdp;                               // "sdp"
    QString sdpType = QStringLiteral("offer"); // "sdp_type"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static CallOfferEvent fromJson(const nlohmann::ordered_json &frame);
};
