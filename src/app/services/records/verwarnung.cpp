#include "services/records/verwarnung.h"

#include "services/net/api_result.h"
#include "services/records/records_json.h"

Verwarnung Verwarnung::read(const nlohmann::ordered_json &entry)
{
    Verwarnung warning;
    warning.typ = ApiResult::textOr(entry, "typ");
    warning.datum = ApiResult::textOr(entry, "datum");
    warning.grund = ApiResult::textOr(entry, "grund");
    warning.beschreibung = RecordsJson::anyText(entry, "beschreibung").value_or(QString());
    warning.createdByName = ApiResult::textOr(entry, "created_by_name");
    return warning;
}
