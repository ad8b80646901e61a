#include "services/records/dokument.h"

#include "services/net/api_result.h"
#include "services/records/records_json.h"

#include <QStringList>

Dokument Dokument::read(const nlohmann::ordered_json &entry)
{
    Dokument dokument;
    if (const auto *id = ApiResult::member(entry, "id"))
        dokument.id = ApiResult::integerValue(*id);
    dokument.originalFilename = ApiResult::text(entry, "original_filename");
    dokument.title = ApiResult::text(entry, "dokument_name")
                         .value_or(dokument.originalFilename.value_or(QString()));
    dokument.extension = extensionOf(dokument.originalFilename.value_or(QString()));
    dokument.beschreibung = RecordsJson::anyText(entry, "beschreibung").value_or(QString());
    dokument.uploadedByName = ApiResult::textOr(entry, "uploaded_by_name");
    dokument.filesize = RecordsJson::count(entry, "filesize");
    dokument.createdAt = ApiResult::textOr(entry, "created_at");
    return dokument;
}

QString Dokument::extensionOf(const QString &filename)
{
    const QStringList pieces = filename.split(QLatin1Char('.'));
    if (pieces.size() < 2)
        return QString();
    return pieces.last().toLower();
}

QString Dokument::formatFilesize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const bool megabytes = bytes >= 1024 * 1024;
    const qint64 unit = megabytes ? 1024 * 1024 : 1024;
    // Tenths by integer arithmetic: halves go up (the sizes are never negative here).
    const qint64 tenths = (bytes * 10 * 2 + unit) / (unit * 2);
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10)
           + (megabytes ? QStringLiteral(" MB") : QStringLiteral(" KB"));
}
