#include "gst_remote_track.h"

#include "gst_frame_relay.h"

#include <QUuid>

GstRemoteTrack::GstRemoteTrack(QString kind, GstElement *volume)
    : m_kind(std::move(kind))
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_volume(volume ? GST_ELEMENT(gst_object_ref(volume)) : nullptr)
{}

GstRemoteTrack::~GstRemoteTrack()
{
    stop();
}

void GstRemoteTrack::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_volume)
        g_object_set(m_volume, "mute", gboolean(!enabled), nullptr);
}

void GstRemoteTrack::stop()
{
    if (m_relay)
        m_relay->detach();
    if (m_volume) {
        gst_object_unref(m_volume);
        m_volume = nullptr;
    }
}

void GstRemoteTrack::markFlowing()
{
    if (!m_muted)
        return;
    m_muted = false;
    Q_EMIT mutedChanged(false);
}

void GstRemoteTrack::setRelay(std::shared_ptr<GstFrameRelay> relay)
{
    m_relay = std::move(relay);
}
