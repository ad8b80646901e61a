#pragma once

#include <QStringList>

#include <functional>

class QObject;

// Finds and loads one of the host's plug-in libraries (the web engine, WebRTC, the PDF renderer)
// on first use, so nothing of their heavy libraries is mapped into the process before it is
// needed.
class HostPluginLibrary
{
public:
    // The "plugins" folder next to the program, then the build tree's plug-in folder.
    static QStringList defaultSearchPath();

    // The root object of the first "<baseName>.so" in `searchPath` that loads and that `accept`
    // takes; a file that fails is said once on the log and the next folder tried. A loaded
    // library stays for the rest of the run: the engines' threads cannot be unloaded. Throws
    // std::runtime_error naming `what` and every file tried when none loads.
    static QObject *load(const QStringList &searchPath, const char *baseName, const char *what,
                         const std::function<bool(QObject *)> &accept);
};
