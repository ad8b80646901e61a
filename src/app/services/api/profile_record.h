#pragma once

#include "services/api/profile_account.h"
#include "services/api/profile_personal_data.h"
#include "services/net/service_answer.h"

#include <nlohmann/json.hpp>

// The profile answer ("get_profile") as the profile dialog and the personal-data dialog read it:
// the account facts and the personal data.
struct ProfileRecord
{
    ProfileAccount account;
    ProfilePersonalData personalData;

    // A "success" that is not true (or 1) is a refusal with the server's "message".
    static ServiceAnswer<ProfileRecord> read(const nlohmann::ordered_json &answer);
};
