#include "services/verification/verifizierung_record.h"

#include "services/records/records_json.h"

namespace {

using Json = nlohmann::ordered_json;

VerifizierungStufe verificationStufe(const Json &entry)
{
    VerifizierungStufe stufe;
    const auto number = entry.find("stufe");
    // Only a JSON number names a stage; "2" as text matches none.
    if (number != entry.end() && number->is_number_integer()) {
        const qint64 value = number->get<qint64>();
        if (value >= 0 && value <= 1000)
            stufe.stufe = int(value);
    }
    const auto status = entry.find("status");
    if (status != entry.end() && !status->is_null())
        stufe.status =
            status->is_string() ? QString::fromStdString(status->get<std::string>()) : QString();
    const auto notiz = entry.find("notiz");
    if (notiz != entry.end() && notiz->is_string())
        stufe.notiz = QString::fromStdString(notiz->get<std::string>());
    return stufe;
}

} // namespace

ServiceAnswer<VerifizierungRecord> VerifizierungRecord::read(const Json &answer)
{
    if (!RecordsJson::accepted(answer))
        return ServiceFailure::refused(RecordsJson::refusalMessage(answer));
    const Json &payload = RecordsJson::record(answer);
    VerifizierungRecord record;
    for (const Json *entry : RecordsJson::objects(payload, "stufen"))
        record.stufen.append(verificationStufe(*entry));
    record.personalData =
        VerifizierungPersonalData::read(RecordsJson::object(payload, "personal_data"));
    record.documentAcceptances =
        DocumentAcceptances::read(RecordsJson::object(payload, "document_acceptances"));
    return ServiceAnswer<VerifizierungRecord>(std::move(record));
}
