#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

// One file attached to a ticket.
struct TicketAttachment
{
    // Names the file in its download address.
    qint64 id = 0;
    // The name shown.
    QString originalFilename;
    // Bytes.
    qint64 filesize = 0;
    QDateTime uploadedAt;

    // "512B", "1.5KB", "2.0MB": one decimal place with a point in every language, halves
    // rounded up, no blank before the unit.
    QString filesizeDisplay() const;

    // Throws a NetworkError of the format kind when a key holds the wrong type (TicketJson).
    static TicketAttachment fromJson(const nlohmann::ordered_json &json);
};
