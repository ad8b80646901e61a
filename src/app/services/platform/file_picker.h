#pragma once

#include "utils/exported.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

// The system's dialog for choosing files to upload (ticket and chat attachments, the wizard's
// and the records' notices). The dialog never blocks the event loop: the pick is awaited.
// Pages pick through pick(), which never throws.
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

    // What a pick answers: the chosen files, or why no dialog could be shown.
    struct Picked
    {
        // The absolute paths of the chosen files in the order given; empty when the user
        // cancelled or the pick failed.
        QStringList files;
        // Why the pick failed (no picker on this platform, a dialog that could not be shown),
        // as the caller's console line prints it; nothing after a pick or a cancel.
        std::optional<QString> failure;
    };

    // The absolute paths of the chosen files in the order given; empty when the user cancelled.
    // A file whose extension is not allowed is never handed back, whatever the user typed.
    // A picker that cannot show its dialog may throw; pick() keeps that in.
    virtual QCoro::Task<QStringList> pickFiles(Request request) = 0;

    // A pick through the registered picker. Never throws: a missing facility, or what the
    // picker threw, is answered as the failure.
    static QCoro::Task<Picked> pick(Request request);

    // Whether the part of the file name after its last "." is one of `extensions` (any name
    // when the list is empty).
    KALVORO_EXPORT static bool hasAllowedExtension(const QString &path,
                                                   const QStringList &extensions);
};
