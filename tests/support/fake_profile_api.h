#pragma once

#include "services/api/profile_api.h"

#include <QList>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

// Stands in for the profile dialogs' calls (ProfileApi) while it lives. Each call answers the
// object set for it, read by the app's own readers when the call is made; a call with none
// never answers. `done` answers the e-mail change, the end of a session and the profile update.
// Every call is recorded, the profile updates too.
class FakeProfileApi : public ProfileApi
{
public:
    using Json = nlohmann::ordered_json;

    FakeProfileApi();
    ~FakeProfileApi() override;

    QCoro::Task<ServiceAnswer<ProfileRecord>> getProfile(QString mitgliedernummer) override;
    QCoro::Task<ServiceAnswer<MemberSessionList>> getMySessions() override;
    QCoro::Task<ServiceAnswer<QList<MemberDevice>>> getMyDevices() override;
    QCoro::Task<ServiceAnswer<void>> changeEmail(QString mitgliedernummer, QString newEmail,
                                                 QString password) override;
    QCoro::Task<ServiceAnswer<void>> revokeMySession(qint64 sessionId) override;
    QCoro::Task<ServiceAnswer<void>> updateProfile(ProfileUpdate fields) override;

    std::optional<Json> profile;
    std::optional<Json> sessions;
    std::optional<Json> devices;
    std::optional<Json> done;

    // "getProfile <number>", "getMySessions", "getMyDevices", "changeEmail <address>",
    // "revokeMySession <id>", "updateProfile".
    QStringList calls;
    QList<ProfileUpdate> updates;
};
