#pragma once

#include "services/api/login_member.h"
#include "services/net/service_failure.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The answer of a sign-in, read once: the login request's answer (approved at once, or waiting
// for the board) and the result of a board approval. The keys are read from "data", or from the
// top level when there is none. Whether an answer is enough to sign in is the page's judgement:
// the welcome page gives up silently, the login page shows why.
struct LoginAnswer
{
    bool success = false;
    // The server's "message".
    std::optional<QString> message;
    // The request failed without an answer (network, open breaker, a body that is no JSON
    // object); `success` is false.
    std::optional<ServiceFailure> failure;

    bool autoApproved = false;
    std::optional<QString> token;
    QString refreshToken; // empty when absent
    // A "user" object came with the answer.
    bool hasUser = false;
    // The member it names; nothing without a user object or when it lacks the name or the
    // member number (no dashboard can be built then).
    std::optional<LoginMember> user;

    // Board approval: the open request and the greeting's name.
    std::optional<QString> requestToken;
    std::optional<QString> memberName;
    // Board approval's result: the token kept beside the member number.
    std::optional<QString> approvalToken;

    // Complete enough to store and open the dashboard: a non-empty token and a member.
    bool canSignIn() const { return token && !token->isEmpty() && user.has_value(); }

    static LoginAnswer read(const nlohmann::ordered_json &answer);
    static LoginAnswer failed(ServiceFailure failure);
};
