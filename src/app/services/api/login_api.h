#pragma once

#include "services/api/approval_status.h"
#include "services/api/login_answer.h"
#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

// The REST calls of the member sign-in, one replaceable function each, so the welcome page, the
// login page and the approval dialog can be driven by a test without a server. The
// process-wide instance calls ApiService.
struct LoginApi
{
    using Json = nlohmann::ordered_json;

    // POST of the login request for a member number; answers the decoded object whatever the
    // HTTP status and throws when there is no answer (network, open breaker, time-out, a body
    // that is no JSON object).
    std::function<QCoro::Task<Json>(QString mitgliedernummer)> requestLoginApproval;
    // POST of the approval check for a request token; answers the decoded object, and
    // {"success": false, "message": "Check failed"} on any failure.
    std::function<QCoro::Task<Json>(QString requestToken)> checkApprovalStatus;
    // Stores both tokens in the secure key store and keeps them for the following requests;
    // a failing key store throws.
    std::function<QCoro::Task<>(QString accessToken, QString refreshToken,
                                QString mitgliedernummer)>
        saveTokens;
    // Forgets both tokens, in the key store and in memory; a failing key store throws.
    std::function<QCoro::Task<>()> clearTokens;

    static LoginApi &instance();
};

// The login request, read into its answer. A request that got no answer is logged under "API"
// and read as failed (LoginAnswer::failure); this never throws.
QCoro::Task<LoginAnswer> requestLogin(QString mitgliedernummer);

// The approval check for a request token, read into its status. A check that got no answer is
// logged under "LOGIN" and answered as its failure.
QCoro::Task<ServiceAnswer<ApprovalStatus>> checkApproval(QString requestToken);

// Stores a sign-in: the tokens first, then, with `remember`, the approval token when the answer
// has one and the member number for the next start's automatic sign-in. When anything on the
// way fails, what was stored is removed again, so a failed sign-in never leaves a live token
// pair behind; the failure then reaches the caller.
QCoro::Task<> storeSignIn(LoginAnswer answer, QString mitgliedernummer, bool remember);
