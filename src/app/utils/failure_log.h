#pragma once

#include <QString>

// Where the helpers below the services report a failure that has no caller left to take it (an
// exception escaping a detached task). Utilities may not name the app's logger, which sits above
// them; the logger installs itself here when the library is loaded. Without it (a program that
// does not link the logger) the entry goes to Qt's warning output.
namespace FailureLog {
using Sink = void (*)(const QString &message, const QString &tag);

void install(Sink sink);
// Records an error entry under `tag`.
void error(const QString &message, const QString &tag);
} // namespace FailureLog
