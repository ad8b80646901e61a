/*
 * Ties the LoginApi interface to the REST client; the class has no fields, since tokens and
 * connection are held by ApiService.
 */
#pragma once

#include "services/api/login_api.h"

// The sign-in's REST calls through the ApiService singleton.
class ApiLoginApi : public LoginApi
{
public:
    QCoro::Task<Json> requestLoginApproval(QString mitgliedernummer) override;
    QCoro::Task<Json> checkApprovalStatus(QString requestToken) override;
    QCoro::Task<> saveTokens(QString accessToken, QString refreshToken,
                             QString mitgliedernummer) override;
    QCoro::Task<> clearTokens() override;
};
