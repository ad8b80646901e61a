#include "services/api/profile_personal_data.h"

#include "services/net/api_result.h"

namespace {

QString personalText(const nlohmann::ordered_json &answer, const char *key)
{
    const nlohmann::ordered_json *value = ApiResult::payload(answer, key);
    return value ? ApiResult::textValue(*value).value_or(QString()) : QString();
}

} // namespace

const std::array<ProfilePersonalData::Key, 8> ProfilePersonalData::keys = {{
    {"vorname", &ProfilePersonalData::vorname},
    {"nachname", &ProfilePersonalData::nachname},
    {"strasse", &ProfilePersonalData::strasse},
    {"hausnummer", &ProfilePersonalData::hausnummer},
    {"plz", &ProfilePersonalData::plz},
    {"ort", &ProfilePersonalData::ort},
    {"telefon_mobil", &ProfilePersonalData::telefonMobil},
    {"telefon_fix", &ProfilePersonalData::telefonFix},
}};

ProfilePersonalData ProfilePersonalData::read(const nlohmann::ordered_json &answer)
{
    ProfilePersonalData data;
    for (const Key &key : keys)
        data.*key.field = personalText(answer, key.name);
    return data;
}
