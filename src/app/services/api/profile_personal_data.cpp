#include "services/api/profile_personal_data.h"

#include "services/net/api_result.h"

namespace {

QString personalText(const nlohmann::ordered_json &answer, const char *key)
{
    const nlohmann::ordered_json *value = ApiResult::payload(answer, key);
    return value ? ApiResult::textValue(*value).value_or(QString()) : QString();
}

} // namespace

ProfilePersonalData ProfilePersonalData::read(const nlohmann::ordered_json &answer)
{
    ProfilePersonalData data;
    data.vorname = personalText(answer, "vorname");
    data.nachname = personalText(answer, "nachname");
    data.strasse = personalText(answer, "strasse");
    data.hausnummer = personalText(answer, "hausnummer");
    data.plz = personalText(answer, "plz");
    data.ort = personalText(answer, "ort");
    data.telefonMobil = personalText(answer, "telefon_mobil");
    data.telefonFix = personalText(answer, "telefon_fix");
    return data;
}
