#pragma once

#include "utils/exported.h"

#include <QImage>
#include <QObject>
#include <QString>

// One captured or received track of a call: the microphone, the camera, or what the other side
// sends. Lives on the GUI thread; a video track hands its pictures over as they come.
class KALVORO_EXPORT MediaStreamTrack : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~MediaStreamTrack() override = default;

    // "audio" or "video".
    virtual QString kind() const = 0;
    virtual QString id() const = 0;
    // The device's name for a local track.
    virtual QString label() const = 0;
    // A disabled track sends silence or black pictures.
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // True while the source delivers nothing: a received track until its first sound or
    // picture is decoded.
    virtual bool muted() const = 0;
    // Ends the track for good; a stopped track delivers nothing.
    virtual void stop() = 0;

Q_SIGNALS:
    // A video track's newest picture (captured or decoded). Pictures that come faster than the
    // GUI thread takes them are skipped.
    void frameArrived(const QImage &frame);
    void mutedChanged(bool muted);
};
