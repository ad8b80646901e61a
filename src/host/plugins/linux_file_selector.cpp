#include "plugins/linux_file_selector.h"

#include "utils/coro/dialog_result.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

QCoro::Task<std::optional<QString>> LinuxFileSelector::openFile(Request request)
{
    return ask(std::move(request), false);
}

QCoro::Task<std::optional<QString>> LinuxFileSelector::saveFile(Request request)
{
    return ask(std::move(request), true);
}

QCoro::Task<std::optional<QString>> LinuxFileSelector::ask(Request request, bool save)
{
    QWidget *parent = request.parent ? request.parent->window() : QApplication::activeWindow();
    // Owned by the window, so it goes with it; deleted by us once answered.
    QPointer<QFileDialog> dialog = new QFileDialog(parent, request.title);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.directory.isEmpty() && QFileInfo(request.directory).isDir())
        dialog->setDirectory(request.directory);
    if (save && !request.suggestedName.isEmpty())
        dialog->selectFile(request.suggestedName);
    dialog->open();

    const std::optional<int> result = co_await dialogResult(dialog);
    QStringList chosen;
    if (dialog && result == QDialog::Accepted)
        chosen = dialog->selectedFiles();
    if (dialog)
        dialog->deleteLater();
    if (chosen.size() != 1)
        co_return std::nullopt;
    const QFileInfo info(chosen.first());
    // To open, only a file that exists; to save, a place in a folder that exists.
    if (save ? (info.isDir() || !info.dir().exists()) : !info.isFile())
        co_return std::nullopt;
    co_return info.absoluteFilePath();
}
