#pragma once

#include "services/platform/media_device_info.h"

#include <QList>
#include <QString>

#include <gst/gst.h>

// The capture and playback devices as GStreamer's device monitor sees them. A sink's monitor
// is no microphone and is never counted as one. Runs on the worker thread.
class GstDevices
{
public:
    GstDevices();
    ~GstDevices();
    GstDevices(const GstDevices &) = delete;
    GstDevices &operator=(const GstDevices &) = delete;

    // The microphone to use: the system's default source, else the first; nullptr without one.
    GstDevice *microphone() const;
    // The cameras in the monitor's order.
    QList<GstDevice *> cameras() const { return m_cameras; }
    QList<MediaDeviceInfo> list() const;

    // The device's id as its source element names it ("device" property), else its name.
    static QString deviceId(GstDevice *device);
    static QString label(GstDevice *device);

private:
    QList<GstDevice *> m_microphones;
    QList<GstDevice *> m_speakers;
    QList<GstDevice *> m_cameras;
};
