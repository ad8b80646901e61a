#include "services/api/profile_requests.h"

#include "services/api/api_service.h"
#include "services/net/api_result.h"

using ProfileJson = nlohmann::ordered_json;

ServiceFailure ProfileRequests::refusal(const ProfileJson &answer)
{
    const QString message = ApiResult::textOr(answer, "message");
    return ServiceFailure::refused(message.isEmpty() ? std::nullopt
                                                     : std::optional<QString>(message));
}

ServiceAnswer<void> ProfileRequests::done(const ProfileJson &answer)
{
    if (!ApiResult::isSuccess(answer))
        return refusal(answer);
    return {};
}

ServiceAnswer<QList<MemberDevice>> ProfileRequests::devices(const ProfileJson &answer)
{
    if (!ApiResult::isSuccess(answer))
        return refusal(answer);
    return MemberDevice::listFrom(answer);
}

QCoro::Task<ServiceAnswer<ProfileRecord>> ProfileRequests::getProfile(QString mitgliedernummer)
{
    co_return co_await serviceRead<ProfileRecord>(
        ApiService::instance().getProfile(std::move(mitgliedernummer)), ProfileRecord::read);
}

QCoro::Task<ServiceAnswer<MemberSessionList>> ProfileRequests::getMySessions()
{
    co_return co_await serviceRead<MemberSessionList>(ApiService::instance().getMySessions(),
                                                      MemberSessionList::read);
}

QCoro::Task<ServiceAnswer<QList<MemberDevice>>> ProfileRequests::getMyDevices()
{
    co_return co_await serviceRead<QList<MemberDevice>>(ApiService::instance().getMyDevices(),
                                                        devices);
}

QCoro::Task<ServiceAnswer<void>> ProfileRequests::changeEmail(QString mitgliedernummer,
                                                              QString newEmail, QString password)
{
    co_return co_await serviceRead<void>(
        ApiService::instance().changeEmail(std::move(mitgliedernummer), std::move(newEmail),
                                           std::move(password)),
        done);
}

QCoro::Task<ServiceAnswer<void>> ProfileRequests::revokeMySession(qint64 sessionId)
{
    co_return co_await serviceRead<void>(ApiService::instance().revokeMySession(sessionId), done);
}

QCoro::Task<ServiceAnswer<void>> ProfileRequests::updateProfile(ProfileUpdate fields)
{
    co_return co_await serviceRead<void>(ApiService::instance().updateProfile(std::move(fields)),
                                         done);
}
