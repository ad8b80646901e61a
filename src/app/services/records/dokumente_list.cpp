#include "services/records/dokumente_list.h"

#include "services/records/records_json.h"

ServiceAnswer<DokumenteList> DokumenteList::read(const nlohmann::ordered_json &answer)
{
    if (!RecordsJson::accepted(answer))
        return ServiceFailure::refused(RecordsJson::refusalMessage(answer));
    const auto &record = RecordsJson::record(answer);
    DokumenteList list;
    for (const auto *entry : RecordsJson::objects(record, "dokumente"))
        list.dokumente.append(Dokument::read(*entry));
    list.total = RecordsJson::count(RecordsJson::object(record, "stats"), "total");
    return ServiceAnswer<DokumenteList>(std::move(list));
}
