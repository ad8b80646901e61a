#pragma once

#include "services/platform/file_picker.h"

#include <QList>
#include <QStringList>

#include <optional>

// A file picker that answers from a script: each pick takes the next answer (the files the
// "user" chose; an empty list is a cancel), and a pick without an answer left is cancelled.
// Like the real dialog, it never hands back a file of an extension that was not offered.
class FakeFilePicker : public FilePicker
{
public:
    QCoro::Task<QStringList> pickFiles(Request request) override;

    QList<QStringList> answers;
    // Set: every pick throws this text, as a dialog that could not be shown.
    std::optional<QString> failWith;
    // What each pick asked for, in order.
    QList<Request> requests;
};
