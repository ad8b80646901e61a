#pragma once

#include "services/records/records_api.h"

// The records' REST calls through the ApiService singleton.
class ApiRecordsApi : public RecordsApi
{
public:
    QCoro::Task<Json> getMyDokumente() override;
    QCoro::Task<Json> downloadMyDokument(qint64 id) override;
    QCoro::Task<Json> getMyVerwarnungen() override;
    QCoro::Task<Json> getProfile(QString mitgliedernummer) override;
};
