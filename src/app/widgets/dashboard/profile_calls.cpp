#include "widgets/dashboard/profile_calls.h"

#include "services/api/api_service.h"

ProfileCalls ProfileCalls::api()
{
    ProfileCalls calls;
    calls.getProfile = [](QString mitgliedernummer) {
        return ApiService::instance().getProfile(std::move(mitgliedernummer));
    };
    calls.getMySessions = [] { return ApiService::instance().getMySessions(); };
    calls.getMyDevices = [] { return ApiService::instance().getMyDevices(); };
    calls.changeEmail = [](QString mitgliedernummer, QString newEmail, QString password) {
        return ApiService::instance().changeEmail(std::move(mitgliedernummer), std::move(newEmail),
                                                  std::move(password));
    };
    calls.revokeMySession = [](qint64 sessionId) {
        return ApiService::instance().revokeMySession(sessionId);
    };
    calls.updateProfile = [](ProfileUpdate fields) {
        return ApiService::instance().updateProfile(std::move(fields));
    };
    return calls;
}
