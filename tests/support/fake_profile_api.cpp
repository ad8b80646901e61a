#include "support/fake_profile_api.h"

#include "services/api/profile_answer.h"
#include "support/canned_answer.h"
#include "utils/swappable.h"

namespace {

template <typename T>
QCoro::Task<ServiceAnswer<T>>
fakeProfileRead(std::optional<FakeProfileApi::Json> answer,
                ServiceAnswer<T> (*read)(const FakeProfileApi::Json &))
{
    const FakeProfileApi::Json canned = co_await cannedAnswer(std::move(answer));
    co_return read(canned);
}

} // namespace

FakeProfileApi::FakeProfileApi()
{
    Swappable::putStandIn<ProfileApi>(*this);
}

FakeProfileApi::~FakeProfileApi()
{
    Swappable::endStandIn<ProfileApi>(*this);
}

QCoro::Task<ServiceAnswer<ProfileRecord>> FakeProfileApi::getProfile(QString mitgliedernummer)
{
    calls.append(QStringLiteral("getProfile ") + mitgliedernummer);
    return fakeProfileRead(profile, ProfileRecord::read);
}

QCoro::Task<ServiceAnswer<MemberSessionList>> FakeProfileApi::getMySessions()
{
    calls.append(QStringLiteral("getMySessions"));
    return fakeProfileRead(sessions, MemberSessionList::read);
}

QCoro::Task<ServiceAnswer<QList<MemberDevice>>> FakeProfileApi::getMyDevices()
{
    calls.append(QStringLiteral("getMyDevices"));
    return fakeProfileRead(devices, ProfileAnswer::devices);
}

QCoro::Task<ServiceAnswer<void>> FakeProfileApi::changeEmail(QString, QString newEmail, QString)
{
    calls.append(QStringLiteral("changeEmail ") + newEmail);
    return fakeProfileRead(done, ProfileAnswer::done);
}

QCoro::Task<ServiceAnswer<void>> FakeProfileApi::revokeMySession(qint64 sessionId)
{
    calls.append(QStringLiteral("revokeMySession ") + QString::number(sessionId));
    return fakeProfileRead(done, ProfileAnswer::done);
}

QCoro::Task<ServiceAnswer<void>> FakeProfileApi::updateProfile(ProfileUpdate fields)
{
    calls.append(QStringLiteral("updateProfile"));
    updates.append(std::move(fields));
    return fakeProfileRead(done, ProfileAnswer::done);
}
