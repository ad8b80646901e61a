#pragma once

#include "services/api/profile_update.h"

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>

// What the profile and personal-data dialogs ask of the REST client. The app uses ApiService;
// the gallery hands in canned answers so it can show every state without a server.
struct ProfileCalls
{
    using Map = nlohmann::ordered_json;

    std::function<QCoro::Task<Map>(QString mitgliedernummer)> getProfile;
    std::function<QCoro::Task<Map>()> getMySessions;
    std::function<QCoro::Task<Map>()> getMyDevices;
    std::function<QCoro::Task<Map>(QString mitgliedernummer, QString newEmail, QString password)>
        changeEmail;
    std::function<QCoro::Task<Map>(qint64 sessionId)> revokeMySession;
    std::function<QCoro::Task<Map>(ProfileUpdate fields)> updateProfile;

    // Every call through the ApiService singleton.
    static ProfileCalls api();
};
