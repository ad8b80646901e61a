#pragma once

#include "utils/exported.h"

#include <QCoroTask>

#include <optional>

class QDialog;

// Waits until a dialog opened without blocking (`open()`, or the Navigator's showDialog) finishes
// and gives its result code; nothing when the dialog went away without finishing (its window was
// closed). Unlike a queued signal awaiter it still hears the result when the dialog's owner
// deletes it right after it finished. Pages, the UI kit and the platform's file dialogs share it.
KALVORO_EXPORT QCoro::Task<std::optional<int>> dialogResult(QDialog *dialog);
