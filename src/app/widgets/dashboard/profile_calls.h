#pragma once

#include "services/api/member_device.h"
#include "services/api/member_session_list.h"
#include "services/api/profile_record.h"
#include "services/api/profile_update.h"
#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>

// What the profile and personal-data dialogs ask of the REST client, with the answers read
// into their types (ProfileRequests). The app uses ApiService; the gallery hands in canned
// answers so it can show every state without a server.
struct ProfileCalls
{
    std::function<QCoro::Task<ServiceAnswer<ProfileRecord>>(QString mitgliedernummer)> getProfile;
    std::function<QCoro::Task<ServiceAnswer<MemberSessionList>>()> getMySessions;
    std::function<QCoro::Task<ServiceAnswer<QList<MemberDevice>>>()> getMyDevices;
    std::function<QCoro::Task<ServiceAnswer<void>>(QString mitgliedernummer, QString newEmail,
                                                   QString password)>
        changeEmail;
    std::function<QCoro::Task<ServiceAnswer<void>>(qint64 sessionId)> revokeMySession;
    std::function<QCoro::Task<ServiceAnswer<void>>(ProfileUpdate fields)> updateProfile;

    // Every call through the ApiService singleton.
    static ProfileCalls api();
};
