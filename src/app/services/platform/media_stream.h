#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <memory>

class MediaStreamTrack;

// The tracks of one side of a call: the local capture (microphone, and camera for a video
// call) or what the other side sends.
class MediaStream
{
public:
    virtual ~MediaStream() = default;

    virtual QString id() const = 0;
    virtual QList<std::shared_ptr<MediaStreamTrack>> tracks() const = 0;
    QList<std::shared_ptr<MediaStreamTrack>> audioTracks() const;
    QList<std::shared_ptr<MediaStreamTrack>> videoTracks() const;

    // Lets go of the devices and the media behind the stream, whoever still holds the object;
    // started without waiting. Further calls do nothing.
    virtual void dispose() = 0;
};

Q_DECLARE_METATYPE(std::shared_ptr<MediaStream>)
