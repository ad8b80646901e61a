#pragma once

#include "services/platform/file_selector.h"

// Qt's file dialog (the desktop's own dialog where the platform theme offers one), opened
// window-modal with open() and awaited, so the app's event loop runs on while it is shown.
class LinuxFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(Request request) override;
    QCoro::Task<std::optional<QString>> saveFile(Request request) override;

private:
    static QCoro::Task<std::optional<QString>> ask(Request request, bool save);
};
