#pragma once

#include "services/api/member_device.h"
#include "services/api/member_session_list.h"
#include "services/api/profile_record.h"
#include "services/api/profile_update.h"
#include "services/net/service_answer.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

// The profile dialog's and the personal-data dialog's calls of the REST client, each answer
// read once into its type. A "success" that is not true (or 1) is a refusal carrying the
// server's "message"; a network failure, an open breaker or an undecodable body is the failure
// of its kind.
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

    // The readers.
    // Done when "success" is true (or 1), else the refusal.
    static ServiceAnswer<void> done(const nlohmann::ordered_json &answer);
    // The devices under "devices" (MemberDevice::listFrom) of an accepted answer.
    static ServiceAnswer<QList<MemberDevice>> devices(const nlohmann::ordered_json &answer);
    // The refusal of an answer: its "message" as text when it is not empty.
    static ServiceFailure refusal(const nlohmann::ordered_json &answer);
};
