#include "plugins/linux_file_picker.h"

#include "plugins/offered_types_file_dialog.h"
#include "utils/console.h"
#include "utils/coro/dialog_result.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

QString LinuxFilePicker::nameFilter(const QString &filterName, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &extension : extensions) {
        const QString lower = QStringLiteral("*.") + extension.toLower();
        const QString upper = QStringLiteral("*.") + extension.toUpper();
        patterns.append(lower);
        if (upper != lower)
            patterns.append(upper);
    }
    const QString joined = patterns.join(QLatin1Char(' '));
    if (filterName.isEmpty())
        return joined;
    // A bracket in the name would end the pattern list early.
    QString name = filterName;
    name.replace(QLatin1Char('('), QLatin1Char('[')).replace(QLatin1Char(')'), QLatin1Char(']'));
    return name + QStringLiteral(" (") + joined + QLatin1Char(')');
}

QCoro::Task<QStringList> LinuxFilePicker::pickFiles(Request request)
{
    QWidget *parent = request.parent ? request.parent->window() : QApplication::activeWindow();
    // Owned by the window, so it goes with it; deleted by us once answered. It refuses a file
    // of a type not offered and stays open for another choice.
    const QString filter = request.extensions.isEmpty()
                               ? QString()
                               : nameFilter(request.filterName, request.extensions);
    QPointer<QFileDialog> dialog =
        new OfferedTypesFileDialog(parent, request.title, request.extensions, filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    const QStringList documents =
        QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents.first()).isDir())
        dialog->setDirectory(documents.first());
    dialog->open();

    const std::optional<int> result = co_await dialogResult(dialog);
    QStringList chosen;
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->selectedFiles();
    if (dialog)
        dialog->deleteLater();

    QStringList picked;
    for (const QString &path : chosen) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        // The dialog refuses these already; what it hands over is checked all the same.
        if (!hasAllowedExtension(path, request.extensions)) {
            Console::line("FilePicker", QStringLiteral("Refused a file of a type not offered: ")
                                            + info.fileName());
            continue;
        }
        picked.append(info.absoluteFilePath());
    }
    co_return picked;
}
