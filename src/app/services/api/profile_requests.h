#pragma once

#include "services/api/member_device.h"
#include "services/api/member_session_list.h"
#include "services/api/profile_record.h"
#include "services/api/profile_update.h"
#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// The profile dialog's and the personal-data dialog's calls of the REST client, each answer
// read once into its type (ProfileAnswer and the value types' readers). A "success" that is not
// true (or 1) is a refusal carrying the server's "message"; a network failure, an open breaker or
// an undecodable body is the failure of its kind.
class ProfileRequests
{
public:
    static QCoro::Task<ServiceAnswer<ProfileRecord>> getProfile(QString mitgliedernummer);
    static QCoro::Task<ServiceAnswer<MemberSessionList>> getMySessions();
    static QCoro::Task<ServiceAnswer<QList<MemberDevice>>> getMyDevices();
    static QCoro::Task<ServiceAnswer<void>> changeEmail(QString mitgliedernummer, QString newEmail,
                                                        QString password);
    static QCoro::Task<ServiceAnswer<void>> revokeMySession(qint64 sessionId);
    static QCoro::Task<ServiceAnswer<void>> updateProfile(ProfileUpdate fields);
};
