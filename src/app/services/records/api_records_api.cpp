#include "services/records/api_records_api.h"

#include "services/api/api_service.h"
#include "utils/swappable.h"

RecordsApi &RecordsApi::instance()
{
    static ApiRecordsApi real;
    RecordsApi *standIn = Swappable::standIn<RecordsApi>();
    return standIn ? *standIn : real;
}

QCoro::Task<RecordsApi::Json> ApiRecordsApi::getMyDokumente()
{
    return ApiService::instance().getMyDokumente();
}

QCoro::Task<RecordsApi::Json> ApiRecordsApi::downloadMyDokument(qint64 id)
{
    return ApiService::instance().downloadMyDokument(id);
}

QCoro::Task<RecordsApi::Json> ApiRecordsApi::getMyVerwarnungen()
{
    return ApiService::instance().getMyVerwarnungen();
}

QCoro::Task<RecordsApi::Json> ApiRecordsApi::getProfile(QString mitgliedernummer)
{
    return ApiService::instance().getProfile(std::move(mitgliedernummer));
}
