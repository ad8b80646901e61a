#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The answer to a document download: the file's name as the server gave it and its bytes.
struct DokumentDownload
{
    enum class Outcome {
        Refused, // "success" was not true; `message` holds the server's text if it gave one
        NoData,  // accepted, but without the file's data
        File,    // `filename` and `bytes` hold the file
    };

    Outcome outcome = Outcome::Refused;
    std::optional<QString> message;
    // As received: the record's "filename", else the document's original file name, else
    // "download". Only ever used on disk through DownloadFiles::safeName.
    QString filename;
    QByteArray bytes;

    // The record is "data" or the answer itself; its "data" is the file in Base64 (standard
    // or URL-safe). Throws std::runtime_error when "data" is no text or no Base64.
    static DokumentDownload read(const nlohmann::ordered_json &answer,
                                 const std::optional<QString> &originalFilename);
};
