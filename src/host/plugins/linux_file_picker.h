#pragma once

#include "services/platform/file_picker.h"

// Qt's own file dialog, opened window-modal with open() and awaited, so the app's event loop
// runs on while it is shown. A file of a type not offered is refused in the dialog, which
// stays open (OfferedTypesFileDialog).
class LinuxFilePicker : public FilePicker
{
public:
    QCoro::Task<QStringList> pickFiles(Request request) override;

    // The dialog's name filter: "Name (*.pdf *.PDF *.jpg *.JPG)". Both cases are listed:
    // patterns are case-sensitive on Linux, while "SCAN.PDF" is as good as "scan.pdf".
    static QString nameFilter(const QString &filterName, const QStringList &extensions);
};
