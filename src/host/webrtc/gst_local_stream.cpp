#include "gst_local_stream.h"

#include "gst_capture.h"
#include "gst_local_track.h"

#include <QUuid>

GstLocalStream::GstLocalStream(std::shared_ptr<GstCapture> capture)
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_capture(std::move(capture))
{
    if (m_capture->audioTee) {
        m_tracks.append(std::make_shared<GstLocalTrack>(QStringLiteral("audio"),
                                                        m_capture->microphoneLabel,
                                                        m_capture->audioSwitch, m_capture));
    }
    if (m_capture->videoTee) {
        auto video = std::make_shared<GstLocalTrack>(
            QStringLiteral("video"), m_capture->cameraLabel, m_capture->videoSwitch, m_capture);
        video->attachPreview();
        m_tracks.append(video);
    }
}

GstLocalStream::~GstLocalStream()
{
    dispose();
}

void GstLocalStream::dispose()
{
    if (!m_capture)
        return;
    for (const auto &track : std::as_const(m_tracks))
        track->stop();
    // The last holder of the pipeline stops it (on the worker thread).
    m_capture.reset();
}
