#include "services/records/records_service.h"

#include "services/api/api_service.h"
#include "utils/download_files.h"
#include "utils/service_holder.h"

namespace {

QCoro::Task<RecordsService::Json> recordsApiDokumente()
{
    co_return co_await ApiService::instance().getMyDokumente();
}

QCoro::Task<RecordsService::Json> recordsApiDownload(qint64 id)
{
    co_return co_await ApiService::instance().downloadMyDokument(id);
}

QCoro::Task<RecordsService::Json> recordsApiVerwarnungen()
{
    co_return co_await ApiService::instance().getMyVerwarnungen();
}

QCoro::Task<RecordsService::Json> recordsApiProfile(QString mitgliedernummer)
{
    co_return co_await ApiService::instance().getProfile(mitgliedernummer);
}

} // namespace

RecordsService::Source RecordsService::Source::api()
{
    Source source;
    source.getMyDokumente = recordsApiDokumente;
    source.downloadMyDokument = recordsApiDownload;
    source.getMyVerwarnungen = recordsApiVerwarnungen;
    source.getProfile = recordsApiProfile;
    return source;
}

RecordsService &RecordsService::instance()
{
    static RecordsService *service = new RecordsService();
    static const bool held =
        ServiceHolder::enter(QStringLiteral("RecordsService"), {QStringLiteral("ApiService")},
                             &RecordsService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

RecordsService::RecordsService()
    : m_source(Source::api())
{}

void RecordsService::setSource(Source source)
{
    m_source = std::move(source);
}

void RecordsService::resetForTests()
{
    instance().m_source = Source::api();
}

QCoro::Task<ServiceAnswer<DokumenteList>> RecordsService::loadDokumente()
{
    // The source is copied: a replacement while the request runs must not pull it away.
    const auto fetch = m_source.getMyDokumente;
    co_return co_await serviceRead<DokumenteList>(fetch(), DokumenteList::read);
}

QCoro::Task<ServiceAnswer<DokumentDownload>>
RecordsService::downloadDokument(qint64 id, std::optional<QString> originalFilename)
{
    const auto fetch = m_source.downloadMyDokument;
    try {
        const Json answer = co_await fetch(id);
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
    const auto fetch = m_source.getMyVerwarnungen;
    co_return co_await serviceRead<VerwarnungenList>(fetch(), VerwarnungenList::read);
}

QCoro::Task<ServiceAnswer<MitgliedProfile>> RecordsService::loadProfile(QString mitgliedernummer)
{
    const auto fetch = m_source.getProfile;
    co_return co_await serviceRead<MitgliedProfile>(fetch(mitgliedernummer), MitgliedProfile::read);
}
