#pragma once

#include "services/net/service_answer.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The answer to a document download: the file's name as the server gave it and its bytes.
struct DokumentDownload
{
    enum class Outcome {
        NoData, // accepted, but without the file's data
        File,   // `filename` and `bytes` hold the file
    };

    Outcome outcome = Outcome::NoData;
    // As received: the record's "filename", else the document's original file name, else
    // "download". Only ever used on disk through DownloadFiles::safeName.
    QString filename;
    QByteArray bytes;

    // The record is "data" or the answer itself; its "data" is the file in Base64 (standard
    // or URL-safe). A "success" that is not true is a refusal with the server's "message".
    // Throws std::runtime_error when "data" is no text or no Base64.
    static ServiceAnswer<DokumentDownload> read(const nlohmann::ordered_json &answer,
                                                const std::optional<QString> &originalFilename);
};
