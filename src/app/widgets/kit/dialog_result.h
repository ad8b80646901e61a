#pragma once

#include <QCoroTask>

#include <optional>

class QDialog;

// Waits until a dialog shown with Navigator::showDialog finishes and gives its result code; nothing
// when the dialog went away without finishing (its window was closed). Unlike a queued signal
// awaiter it still hears the result when the Navigator deletes the dialog right after it finished.
QCoro::Task<std::optional<int>> dialogResult(QDialog *dialog);
