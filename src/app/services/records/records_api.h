#pragma once

#include <QCoroTask>
#include <QString>

#include <nlohmann/json.hpp>

// The REST calls behind the member's own records (RecordsService), so the record tabs can be
// driven by a test, the gallery or a benchmark without a server. Each answers the decoded
// object whatever the HTTP status and throws when there is no answer. The real one is
// ApiRecordsApi, through ApiService.
class RecordsApi
{
public:
    using Json = nlohmann::ordered_json;

    virtual ~RecordsApi() = default;

    virtual QCoro::Task<Json> getMyDokumente() = 0;
    virtual QCoro::Task<Json> downloadMyDokument(qint64 id) = 0;
    virtual QCoro::Task<Json> getMyVerwarnungen() = 0;
    virtual QCoro::Task<Json> getProfile(QString mitgliedernummer) = 0;

    // The stand-in a test or the gallery put in place (Swappable), else ApiRecordsApi.
    static RecordsApi &instance();
};
