#pragma once

#include "services/api/member_session.h"
#include "services/net/service_answer.h"

#include <QList>

#include <nlohmann/json.hpp>

// The member's active sessions ("my_sessions") and the number the server counts.
struct MemberSessionList
{
    QList<MemberSession> sessions;
    // "total_sessions"; 0 when absent or not a whole number.
    int total = 0;

    // A "success" that is not true (or 1) is a refusal with the server's "message".
    static ServiceAnswer<MemberSessionList> read(const nlohmann::ordered_json &answer);
};
