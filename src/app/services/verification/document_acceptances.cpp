#include "services/verification/document_acceptances.h"

#include "services/records/records_json.h"

int DocumentAcceptances::presentCount() const
{
    return int(datenschutz.has_value()) + int(satzung.has_value())
           + int(widerrufsbelehrung.has_value());
}

DocumentAcceptances DocumentAcceptances::read(const nlohmann::ordered_json &object)
{
    DocumentAcceptances acceptances;
    if (!object.is_object())
        return acceptances;
    acceptances.keyCount = int(object.size());
    acceptances.datenschutz = RecordsJson::anyText(object, "datenschutz");
    acceptances.satzung = RecordsJson::anyText(object, "satzung");
    acceptances.widerrufsbelehrung = RecordsJson::anyText(object, "widerrufsbelehrung");
    return acceptances;
}
