#pragma once

#include "services/platform/media_stream.h"

#include <memory>

struct GstCapture;

// The local capture as a stream: the microphone track, and the camera track for a video call.
class GstLocalStream : public MediaStream
{
public:
    explicit GstLocalStream(std::shared_ptr<GstCapture> capture);
    ~GstLocalStream() override;

    QString id() const override { return m_id; }
    QList<std::shared_ptr<MediaStreamTrack>> tracks() const override { return m_tracks; }
    void dispose() override;

private:
    QString m_id;
    QList<std::shared_ptr<MediaStreamTrack>> m_tracks;
    std::shared_ptr<GstCapture> m_capture;
};
