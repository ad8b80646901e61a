#pragma once

#include <QString>

// One ICE candidate line ("candidate:..."), with the media section it belongs to: its "a=mid"
// and its index among the m-lines. An empty candidate text marks the end of gathering.
struct IceCandidate
{
    QString candidate;
    QString sdpMid;
    int sdpMLineIndex = 0;
};
