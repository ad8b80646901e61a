#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One document the board provided for the member, as the documents list gives it.
struct Dokument
{
    // Identifies it in the download request; none when the entry has no usable id.
    std::optional<qint64> id;
    // "dokument_name", else "original_filename", else empty.
    QString title;
    // The name of the uploaded file: its extension, and the download's fallback name.
    std::optional<QString> originalFilename;
    // Lower case, after the last "."; empty for a name with no ".".
    QString extension;
    // Shown when not empty.
    QString beschreibung;
    QString uploadedByName;
    // Bytes; 0 when absent or not a whole number.
    qint64 filesize = 0;
    // As the server wrote it ("created_at").
    QString createdAt;

    // Reads one element of "dokumente" (an object).
    static Dokument read(const nlohmann::ordered_json &entry);

    // The extension of a file name: the last of its "."-separated pieces, lower case; empty
    // when the name has no ".".
    static QString extensionOf(const QString &filename);
    // 512 → "512 B", 1280 → "1.3 KB", 1048576 → "1.0 MB": one decimal with "." in every
    // language, exact halves rounded away from zero.
    static QString formatFilesize(qint64 bytes);
};
