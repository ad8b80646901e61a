#include "gst_remote_stream.h"

#include "services/platform/media_stream_track.h"

#include <QUuid>

GstRemoteStream::GstRemoteStream()
    : m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{}

GstRemoteStream::~GstRemoteStream()
{
    dispose();
}

void GstRemoteStream::dispose()
{
    for (const auto &track : std::as_const(m_tracks))
        track->stop();
}
