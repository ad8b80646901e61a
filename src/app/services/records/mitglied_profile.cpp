#include "services/records/mitglied_profile.h"

#include "services/records/records_json.h"

ServiceAnswer<MitgliedProfile> MitgliedProfile::read(const nlohmann::ordered_json &answer)
{
    if (!RecordsJson::accepted(answer))
        return ServiceFailure::refused(RecordsJson::refusalMessage(answer));
    MitgliedProfile profile;
    profile.status = RecordsJson::anyText(answer, "status");
    profile.mitgliedernummer = RecordsJson::anyText(answer, "mitgliedernummer");
    profile.role = RecordsJson::anyText(answer, "role");
    profile.mitgliedsart = RecordsJson::anyText(answer, "mitgliedsart");
    profile.zahlungsmethode = RecordsJson::anyText(answer, "zahlungsmethode");
    profile.createdAt = RecordsJson::anyText(answer, "created_at");
    profile.lastLogin = RecordsJson::anyText(answer, "last_login");
    profile.mitgliedschaftDatum = RecordsJson::anyText(answer, "mitgliedschaft_datum");
    return ServiceAnswer<MitgliedProfile>(std::move(profile));
}
