#include "services/records/dokument_download.h"

#include "services/net/api_result.h"
#include "services/records/records_json.h"
#include "utils/download_files.h"

#include <stdexcept>

ServiceAnswer<DokumentDownload>
DokumentDownload::read(const nlohmann::ordered_json &answer,
                       const std::optional<QString> &originalFilename)
{
    if (!RecordsJson::accepted(answer))
        return ServiceFailure::refused(RecordsJson::refusalMessage(answer));
    DokumentDownload download;
    const auto &record = RecordsJson::record(answer);
    download.filename = ApiResult::text(record, "filename")
                            .value_or(originalFilename.value_or(QStringLiteral("download")));
    const auto *data = ApiResult::member(record, "data");
    if (!data) {
        download.outcome = Outcome::NoData;
        return download;
    }
    if (!data->is_string())
        throw std::runtime_error("FormatException: the file's \"data\" is not a text");
    const std::optional<QByteArray> bytes =
        DownloadFiles::decodeBase64(QByteArray::fromStdString(data->get<std::string>()));
    if (!bytes)
        throw std::runtime_error("FormatException: the file's \"data\" is not Base64");
    download.outcome = Outcome::File;
    download.bytes = *bytes;
    return download;
}
