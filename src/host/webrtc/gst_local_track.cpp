#include "gst_local_track.h"

#include "gst_capture.h"
#include "gst_frame_relay.h"

#include <QUuid>

GstLocalTrack::GstLocalTrack(QString kind, QString label,
                             std::shared_ptr<GstTrackSwitch> trackSwitch,
                             std::weak_ptr<GstCapture> capture)
    : m_kind(std::move(kind))
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_label(std::move(label))
    , m_switch(std::move(trackSwitch))
    , m_capture(std::move(capture))
{}

GstLocalTrack::~GstLocalTrack()
{
    if (m_preview)
        m_preview->detach();
}

bool GstLocalTrack::enabled() const
{
    return m_switch->enabled;
}

void GstLocalTrack::setEnabled(bool enabled)
{
    m_switch->enabled = enabled;
}

void GstLocalTrack::stop()
{
    m_switch->stopped = true;
    if (m_preview)
        m_preview->detach();
}

void GstLocalTrack::attachPreview()
{
    const std::shared_ptr<GstCapture> owner = m_capture.lock();
    if (!owner || !owner->previewSink || m_preview)
        return;
    m_preview = GstFrameRelay::create(this);
    GstFrameRelay::attach(m_preview, owner->previewSink);
}
