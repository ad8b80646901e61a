#pragma once

#include "services/records/records_api.h"

#include <QStringList>

#include <optional>

// Stands in for the records' REST calls (RecordsApi) while it lives. Each call answers the
// object set for it, read when the call is made; a call with none never answers. Every call is
// recorded.
class FakeRecordsApi : public RecordsApi
{
public:
    FakeRecordsApi();
    ~FakeRecordsApi() override;

    QCoro::Task<Json> getMyDokumente() override;
    QCoro::Task<Json> downloadMyDokument(qint64 id) override;
    QCoro::Task<Json> getMyVerwarnungen() override;
    QCoro::Task<Json> getProfile(QString mitgliedernummer) override;

    std::optional<Json> dokumente;
    std::optional<Json> download;
    std::optional<Json> verwarnungen;
    std::optional<Json> profile;

    // "getMyDokumente", "downloadMyDokument <id>", "getMyVerwarnungen", "getProfile <number>".
    QStringList calls;
};
