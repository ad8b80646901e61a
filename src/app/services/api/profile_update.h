#pragma once

#include "services/api/profile_personal_data.h"

#include <QString>

// The fields of ApiService::updateProfile: the personal data the dialog loaded, each field
// edited or as loaded, so no stored value is sent back blank.
struct ProfileUpdate
{
    QString mitgliedernummer;
    ProfilePersonalData data;
};
