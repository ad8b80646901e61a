#include "support/fake_file_picker.h"

QCoro::Task<QStringList> FakeFilePicker::pickFiles(Request request)
{
    requests.append(request);
    const QStringList chosen = answers.isEmpty() ? QStringList() : answers.takeFirst();
    QStringList picked;
    for (const QString &path : chosen) {
        if (hasAllowedExtension(path, request.extensions))
            picked.append(path);
    }
    co_return picked;
}
