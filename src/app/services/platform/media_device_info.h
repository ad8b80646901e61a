#pragma once

#include <QString>

// One capture or playback device as the engine lists it.
struct MediaDeviceInfo
{
    QString kind; // "audioinput", "audiooutput" or "videoinput"
    QString label;
    QString deviceId;
};
