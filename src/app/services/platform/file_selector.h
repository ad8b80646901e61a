#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

// The system's dialogs for opening one file and for choosing where to save one. The dialog
// never blocks the event loop: the answer is awaited. Never throws: a dialog that went away
// unanswered answers nothing, as a cancel does.
class FileSelector
{
public:
    static constexpr const char *kindName = "file selector";
    virtual ~FileSelector() = default;

    struct Request
    {
        // The window the dialog belongs to; nullptr for the active window.
        QPointer<QWidget> parent;
        // The dialog's title; empty for the platform's own.
        QString title;
        // The folder the dialog starts in; empty for the platform's choice.
        QString directory;
        // The name the save dialog proposes; not used to open.
        QString suggestedName;
    };

    // The absolute path of an existing file the user chose, or nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> openFile(Request request) = 0;
    // The absolute path the user chose to save under (the file is not created), or nothing when
    // cancelled. Choosing an existing file has been confirmed in the dialog.
    virtual QCoro::Task<std::optional<QString>> saveFile(Request request) = 0;
};
