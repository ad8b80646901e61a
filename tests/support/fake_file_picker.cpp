#include "support/fake_file_picker.h"

#include <stdexcept>

QCoro::Task<QStringList> FakeFilePicker::pickFiles(Request request)
{
    requests.append(request);
    if (failWith)
        throw std::runtime_error(failWith->toStdString());
    const QStringList chosen = answers.isEmpty() ? QStringList() : answers.takeFirst();
    QStringList picked;
    for (const QString &path : chosen) {
        if (hasAllowedExtension(path, request.extensions))
            picked.append(path);
    }
    co_return picked;
}
