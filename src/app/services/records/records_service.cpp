#include "services/records/records_service.h"

#include "services/records/records_api.h"
#include "utils/download_files.h"

RecordsService &RecordsService::instance()
{
    static RecordsService service;
    return service;
}

QCoro::Task<ServiceAnswer<DokumenteList>> RecordsService::loadDokumente()
{
    co_return co_await serviceRead<DokumenteList>(RecordsApi::instance().getMyDokumente(),
                                                  DokumenteList::read);
}

QCoro::Task<ServiceAnswer<DokumentDownload>>
RecordsService::downloadDokument(qint64 id, std::optional<QString> originalFilename)
{
    try {
        const RecordsApi::Json answer = co_await RecordsApi::instance().downloadMyDokument(id);
        co_return DokumentDownload::read(answer, originalFilename);
    } catch (...) {
        co_return ServiceFailure::fromException(std::current_exception());
    }
}

ServiceAnswer<QString> RecordsService::saveDownload(const DokumentDownload &download)
{
    try {
        return DownloadFiles::saveDocument(download.filename, download.bytes);
    } catch (...) {
        return ServiceFailure::fromException(std::current_exception());
    }
}

QCoro::Task<ServiceAnswer<VerwarnungenList>> RecordsService::loadVerwarnungen()
{
    co_return co_await serviceRead<VerwarnungenList>(RecordsApi::instance().getMyVerwarnungen(),
                                                     VerwarnungenList::read);
}

QCoro::Task<ServiceAnswer<MitgliedProfile>> RecordsService::loadProfile(QString mitgliedernummer)
{
    co_return co_await serviceRead<MitgliedProfile>(
        RecordsApi::instance().getProfile(std::move(mitgliedernummer)), MitgliedProfile::read);
}
