#include "utils/passive_document.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QSet>

namespace {

const QSet<QString> &passiveTypes()
{
    static const QSet<QString> types{
        // Text
        QStringLiteral("text/plain"),
        QStringLiteral("text/x-readme"),
        QStringLiteral("text/markdown"),
        QStringLiteral("text/x-log"),
        QStringLiteral("text/csv"),
        QStringLiteral("text/tab-separated-values"),
        QStringLiteral("text/rtf"),
        QStringLiteral("application/rtf"),
        // PDF and images
        QStringLiteral("application/pdf"),
        QStringLiteral("image/jpeg"),
        QStringLiteral("image/png"),
        QStringLiteral("image/gif"),
        QStringLiteral("image/bmp"),
        QStringLiteral("image/webp"),
        QStringLiteral("image/tiff"),
        // OpenDocument
        QStringLiteral("application/vnd.oasis.opendocument.text"),
        QStringLiteral("application/vnd.oasis.opendocument.spreadsheet"),
        QStringLiteral("application/vnd.oasis.opendocument.presentation"),
        QStringLiteral("application/vnd.oasis.opendocument.graphics"),
        // Office documents, without the macro-enabled kinds
        QStringLiteral("application/msword"),
        QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.ms-powerpoint"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.presentationml.presentation"),
    };
    return types;
}

// Office documents are archives or compound files inside; their content may only show that.
const QSet<QString> &containerTypes()
{
    static const QSet<QString> types{
        QStringLiteral("application/zip"),
        QStringLiteral("application/x-ole-storage"),
    };
    return types;
}

bool passiveType(const QMimeType &type)
{
    return type.isValid() && passiveTypes().contains(type.name());
}

} // namespace

bool PassiveDocument::isPassive(const QString &path)
{
    const QMimeDatabase database;
    const QMimeType byName = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QMimeType byContent = database.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    if (!byContent.isValid())
        return false;
    const bool nameSaysNothing = !byName.isValid() || byName.isDefault();
    if (nameSaysNothing) {
        // A name without a known extension ("LIESMICH"): the content alone must be passive.
        return passiveType(byContent);
    }
    if (!passiveType(byName))
        return false;
    if (passiveType(byContent))
        return true;
    // An empty file shows nothing either way.
    if (byContent.name() == QLatin1String("application/x-zerosize"))
        return true;
    return containerTypes().contains(byContent.name()) && byName.inherits(byContent.name());
}
