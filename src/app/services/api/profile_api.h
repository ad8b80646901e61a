#pragma once

#include "services/api/member_device.h"
#include "services/api/member_session_list.h"
#include "services/api/profile_record.h"
#include "services/api/profile_update.h"
#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// What the profile and personal-data dialogs ask of the REST client, with the answers read
// into their types, so the dialogs can be driven by a test or the gallery without a server.
// The real one is ProfileRequests, through ApiService.
class ProfileApi
{
public:
    virtual ~ProfileApi() = default;

    virtual QCoro::Task<ServiceAnswer<ProfileRecord>> getProfile(QString mitgliedernummer) = 0;
    virtual QCoro::Task<ServiceAnswer<MemberSessionList>> getMySessions() = 0;
    virtual QCoro::Task<ServiceAnswer<QList<MemberDevice>>> getMyDevices() = 0;
    virtual QCoro::Task<ServiceAnswer<void>> changeEmail(QString mitgliedernummer, QString newEmail,
                                                         QString password) = 0;
    virtual QCoro::Task<ServiceAnswer<void>> revokeMySession(qint64 sessionId) = 0;
    virtual QCoro::Task<ServiceAnswer<void>> updateProfile(ProfileUpdate fields) = 0;

    // The stand-in a test or the gallery put in place (Swappable), else ProfileRequests.
    static ProfileApi &instance();
};
