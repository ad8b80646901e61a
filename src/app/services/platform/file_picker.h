#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// The system's dialog for choosing files to upload (ticket and chat attachments, the wizard's
// and the records' notices). The dialog never blocks the event loop: the pick is awaited.
class FilePicker
{
public:
    static constexpr const char *kindName = "file picker";
    virtual ~FilePicker() = default;

    struct Request
    {
        // The window the dialog belongs to; nullptr for the active window.
        QPointer<QWidget> parent;
        // The dialog's title; empty for the platform's own.
        QString title;
        // Allowed extensions in lower case without the dot ("pdf", "jpg"); empty allows any
        // file. Compared without regard to case.
        QStringList extensions;
        // The filter's name shown beside the patterns ("Dokumente"); may be empty.
        QString filterName;
        bool multiple = false;
    };

    // The absolute paths of the chosen files in the order given; empty when the user cancelled.
    // A file whose extension is not allowed is never handed back, whatever the user typed.
    virtual QCoro::Task<QStringList> pickFiles(Request request) = 0;

    // Whether the part of the file name after its last "." is one of `extensions` (any name
    // when the list is empty).
    static bool hasAllowedExtension(const QString &path, const QStringList &extensions);
};
