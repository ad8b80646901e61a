#pragma once

#include "services/api/login_answer.h"

#include <nlohmann/json.hpp>

// How a login request waiting for the board stands, read once from the approval check's answer:
// its "status" at the top level, else under "data"; for an approval also the sign-in it grants.
struct ApprovalStatus
{
    enum class State {
        Waiting, // "pending", or a status the app does not know: ask again
        Approved,
        Denied,
        Expired,
    };

    State state = State::Waiting;
    // The sign-in the approval grants; read only for State::Approved.
    LoginAnswer result;

    static ApprovalStatus read(const nlohmann::ordered_json &answer);
};
