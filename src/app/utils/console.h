#pragma once

#include "utils/exported.h"

#include <QString>

// The app's console lines (standard output), as the services print their bracketed traces
// ("[TicketService] ..."). One place, so every line is whole and flushed at once even when the
// output is a pipe. Secrets never go here.
namespace Console {
void line(const QString &text);
// "[prefix] text".
KALVORO_EXPORT void line(const char *prefix, const QString &text);
} // namespace Console
