#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// A network path the peer offers for the call ("ice_candidate").
struct IceCandidateEvent
{
    qint64 conversationId = 0; // "conversation_id"
    QString candidate;         // "candidate"
    QString sdpMid;            // "sdp_mid"
    int sdpMLineIndex = 0;     // "sdp_mline_index"

    // Absent and null keys take their defaults; a key of another JSON type throws
    // std::invalid_argument.
    static IceCandidateEvent fromJson(const nlohmann::ordered_json &frame);
};
