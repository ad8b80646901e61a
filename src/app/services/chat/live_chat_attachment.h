#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// One file attached to a live-chat message, as its row shows it and its download asks for it.
struct LiveChatAttachment
{
    // The entry named an "id" at all; without one the download refuses at once.
    bool hasId = false;
    // The "id" as a whole number (a number or the text of one); nothing when it is neither.
    std::optional<qint64> id;
    // "filename"; nothing when absent (the row shows the catalogue's "Datei").
    std::optional<QString> filename;
    // "size" in bytes; 0 when absent.
    qint64 size = 0;
    // "extension" in lower case; empty when absent.
    QString extension;

    // Reads one element of an entry's "attachments"; anything else than an object gives an
    // attachment without id or name.
    static LiveChatAttachment fromJson(const nlohmann::ordered_json &item);
};
