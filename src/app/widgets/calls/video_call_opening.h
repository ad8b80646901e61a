#pragma once

#include <QString>

class QWidget;

// Opens the video call page for the running call above everything on the navigator of
// `context`, with `peerName` as the other side's name. The real one is the app's wiring, which
// installs itself, so the chat's widgets never include the page.
class VideoCallOpening
{
public:
    virtual ~VideoCallOpening() = default;

    virtual void openVideoCall(QWidget *context, const QString &peerName) = 0;

    // False when no page is installed (logged) or `context` is on no navigator.
    static bool open(QWidget *context, const QString &peerName);
};
