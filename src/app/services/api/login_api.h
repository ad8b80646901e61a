#pragma once

#include "services/api/approval_status.h"
#include "services/api/login_answer.h"
#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// The REST calls of the member sign-in, so the welcome page, the login page and the approval
// dialog can be driven by a test or the gallery without a server. The real one is
// ApiLoginApi, through ApiService.
class LoginApi
{
public:
    using Json = nlohmann::ordered_json;

    virtual ~LoginApi() = default;

    // POST of the login request for a member number; answers the decoded object whatever the
    // HTTP status and throws when there is no answer (network, open breaker, time-out, a body
    // that is no JSON object).
    virtual QCoro::Task<Json> requestLoginApproval(QString mitgliedernummer) = 0;
    // POST of the approval check for a request token; answers the decoded object, and
    // {"success": false, "message": "Check failed"} on any failure.
    virtual QCoro::Task<Json> checkApprovalStatus(QString requestToken) = 0;
    // Stores both tokens in the secure key store and keeps them for the following requests;
    // a failing key store throws.
    virtual QCoro::Task<> saveTokens(QString accessToken, QString refreshToken,
                                     QString mitgliedernummer) = 0;
    // Forgets both tokens, in the key store and in memory; a failing key store throws.
    virtual QCoro::Task<> clearTokens() = 0;

    // The stand-in a test or the gallery put in place (Swappable), else ApiLoginApi.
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
// pair behind; the answer then carries what failed.
QCoro::Task<ServiceAnswer<void>> storeSignIn(LoginAnswer answer, QString mitgliedernummer,
                                             bool remember);
