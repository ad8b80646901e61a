#pragma once

#include "services/api/profile_api.h"

// The profile dialog's and the personal-data dialog's calls of the REST client, each answer
// read once into its type (ProfileAnswer and the value types' readers). A "success" that is not
// true (or 1) is a refusal carrying the server's "message"; a network failure, an open breaker or
// an undecodable body is the failure of its kind.
class ProfileRequests : public ProfileApi
{
public:
    QCoro::Task<ServiceAnswer<ProfileRecord>> getProfile(QString mitgliedernummer) override;
    QCoro::Task<ServiceAnswer<MemberSessionList>> getMySessions() override;
    QCoro::Task<ServiceAnswer<QList<MemberDevice>>> getMyDevices() override;
    QCoro::Task<ServiceAnswer<void>> changeEmail(QString mitgliedernummer, QString newEmail,
                                                 QString password) override;
    QCoro::Task<ServiceAnswer<void>> revokeMySession(qint64 sessionId) override;
    QCoro::Task<ServiceAnswer<void>> updateProfile(ProfileUpdate fields) override;
};
