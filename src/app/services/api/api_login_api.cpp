/*
 * Forwards the sign-in's four calls to the ApiService singleton and returns its tasks unchanged.
 */
#include "services/api/api_login_api.h"

#include "services/api/api_service.h"

QCoro::Task<LoginApi::Json> ApiLoginApi::requestLoginApproval(QString mitgliedernummer)
{
    // Calls sendLoginRequest(), not the method of the same name: a failed request throws here,
    // while checkApprovalStatus() below answers failures with a map.
    return ApiService::instance().sendLoginRequest(std::move(mitgliedernummer));
}

QCoro::Task<LoginApi::Json> ApiLoginApi::checkApprovalStatus(QString requestToken)
{
    return ApiService::instance().checkApprovalStatus(std::move(requestToken));
}

QCoro::Task<> ApiLoginApi::saveTokens(QString accessToken, QString refreshToken,
                                      QString mitgliedernummer)
{
    return ApiService::instance().saveTokens(std::move(accessToken), std::move(refreshToken),
                                             std::move(mitgliedernummer));
}

QCoro::Task<> ApiLoginApi::clearTokens()
{
    return ApiService::instance().clearTokens();
}
