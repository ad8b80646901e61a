#include "services/api/profile_requests.h"

#include "services/api/api_service.h"
#include "services/api/profile_answer.h"
#include "utils/swappable.h"

ProfileApi &ProfileApi::instance()
{
    static ProfileRequests real;
    ProfileApi *standIn = Swappable::standIn<ProfileApi>();
    return standIn ? *standIn : real;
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
                                                        ProfileAnswer::devices);
}

QCoro::Task<ServiceAnswer<void>> ProfileRequests::changeEmail(QString mitgliedernummer,
                                                              QString newEmail, QString password)
{
    co_return co_await serviceRead<void>(
        ApiService::instance().changeEmail(std::move(mitgliedernummer), std::move(newEmail),
                                           std::move(password)),
        ProfileAnswer::done);
}

QCoro::Task<ServiceAnswer<void>> ProfileRequests::revokeMySession(qint64 sessionId)
{
    co_return co_await serviceRead<void>(ApiService::instance().revokeMySession(sessionId),
                                         ProfileAnswer::done);
}

QCoro::Task<ServiceAnswer<void>> ProfileRequests::updateProfile(ProfileUpdate fields)
{
    co_return co_await serviceRead<void>(ApiService::instance().updateProfile(std::move(fields)),
                                         ProfileAnswer::done);
}
