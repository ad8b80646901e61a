#pragma once

#include <QList>
#include <QMetaType>

#include <memory>

class MediaStream;
class MediaStreamTrack;

// A track the other side started to send, with the streams it belongs to.
struct TrackEvent
{
    std::shared_ptr<MediaStreamTrack> track;
    QList<std::shared_ptr<MediaStream>> streams;
};

Q_DECLARE_METATYPE(TrackEvent)
