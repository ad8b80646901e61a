#include "services/records/verwarnungen_list.h"

#include "services/records/records_json.h"

ServiceAnswer<VerwarnungenList> VerwarnungenList::read(const nlohmann::ordered_json &answer)
{
    if (!RecordsJson::accepted(answer))
        return ServiceFailure::refused(RecordsJson::refusalMessage(answer));
    const auto &record = RecordsJson::record(answer);
    VerwarnungenList list;
    for (const auto *entry : RecordsJson::objects(record, "warnings"))
        list.warnings.append(Verwarnung::read(*entry));
    const auto &stats = RecordsJson::object(record, "stats");
    list.total = RecordsJson::count(stats, "total");
    list.ermahnung = RecordsJson::count(stats, "ermahnung");
    list.abmahnung = RecordsJson::count(stats, "abmahnung");
    list.letzteAbmahnung = RecordsJson::count(stats, "letzte_abmahnung");
    return ServiceAnswer<VerwarnungenList>(std::move(list));
}
