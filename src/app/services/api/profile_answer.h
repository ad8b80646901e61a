#pragma once

#include "services/api/member_device.h"
#include "services/net/service_answer.h"

#include <QList>

#include <nlohmann/json.hpp>

// The readers of the profile calls' plain answers (ProfileRequests): accepted when "success" is
// true (or 1), else the refusal carrying the server's "message".
class ProfileAnswer
{
public:
    // Done when "success" is true (or 1), else the refusal.
    static ServiceAnswer<void> done(const nlohmann::ordered_json &answer);
    // The devices under "devices" (MemberDevice::listFrom) of an accepted answer.
    static ServiceAnswer<QList<MemberDevice>> devices(const nlohmann::ordered_json &answer);
    // The refusal of an answer: its "message" as text when it is not empty.
    static ServiceFailure refusal(const nlohmann::ordered_json &answer);
};
