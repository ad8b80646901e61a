#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

// The REST calls of the member sign-in, one replaceable function each, so the login page and
// the approval dialog can be driven by a test without a server. The process-wide instance
// calls ApiService.
struct LoginApi
{
    using Json = nlohmann::ordered_json;

    // POST of the login request for a member number; answers the decoded object whatever the
    // HTTP status, and {"success": false, "message": "Request failed"} on any failure.
    std::function<QCoro::Task<Json>(QString mitgliedernummer)> requestLoginApproval;
    // POST of the approval check for a request token; answers the decoded object, and
    // {"success": false, "message": "Check failed"} on any failure.
    std::function<QCoro::Task<Json>(QString requestToken)> checkApprovalStatus;
    // Stores both tokens in the secure key store and keeps them for the following requests;
    // a failing key store throws.
    std::function<QCoro::Task<>(QString accessToken, QString refreshToken,
                                QString mitgliedernummer)>
        saveTokens;

    static LoginApi &instance();
};
