#pragma once

#include "services/platform/file_picker.h"

// Qt's file dialog (the desktop's own dialog where the platform theme offers one), opened
// window-modal with open() and awaited, so the app's event loop runs on while it is shown.
class LinuxFilePicker : public FilePicker
{
public:
    QCoro::Task<QStringList> pickFiles(Request request) override;

    // The dialog's name filter: "Name (*.pdf *.PDF *.jpg *.JPG)". Both cases are listed:
    // patterns are case-sensitive on Linux, while "SCAN.PDF" is as good as "scan.pdf".
    static QString nameFilter(const QString &filterName, const QStringList &extensions);
};
