#include "services/api/login_api.h"

#include "services/api/api_service.h"

namespace {

LoginApi loginApiDefault()
{
    LoginApi api;
    api.requestLoginApproval = [](QString mitgliedernummer) {
        return ApiService::instance().requestLoginApproval(std::move(mitgliedernummer));
    };
    api.checkApprovalStatus = [](QString requestToken) {
        return ApiService::instance().checkApprovalStatus(std::move(requestToken));
    };
    api.saveTokens = [](QString accessToken, QString refreshToken, QString mitgliedernummer) {
        return ApiService::instance().saveTokens(std::move(accessToken), std::move(refreshToken),
                                                 std::move(mitgliedernummer));
    };
    return api;
}

} // namespace

LoginApi &LoginApi::instance()
{
    static LoginApi api = loginApiDefault();
    return api;
}
