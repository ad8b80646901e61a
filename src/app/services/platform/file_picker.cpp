#include "services/platform/file_picker.h"

#include <QFileInfo>

bool FilePicker::hasAllowedExtension(const QString &path, const QStringList &extensions)
{
    if (extensions.isEmpty())
        return true;
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString extension = name.mid(dot + 1);
    for (const QString &allowed : extensions) {
        if (extension.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
