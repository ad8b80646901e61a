#pragma once

#include <QString>

#include <functional>

class QWidget;

// Opens the video call page for the running call above everything on the navigator of
// `context`, with `peerName` as the other side's name. The app's wiring installs the page, so
// the chat's widgets never include it.
class VideoCallOpening
{
public:
    using Opener = std::function<void(QWidget *context, const QString &peerName)>;

    // False when no page is installed (logged) or `context` is on no navigator.
    static bool open(QWidget *context, const QString &peerName);
    static void setOpener(Opener opener);
};
