#pragma once

#include "services/platform/media_stream.h"

#include <memory>

// What the other side sends, as one stream.
class GstRemoteStream : public MediaStream
{
public:
    GstRemoteStream();
    ~GstRemoteStream() override;

    QString id() const override { return m_id; }
    QList<std::shared_ptr<MediaStreamTrack>> tracks() const override { return m_tracks; }
    void dispose() override;

    void addTrack(std::shared_ptr<MediaStreamTrack> track) { m_tracks.append(std::move(track)); }

private:
    QString m_id;
    QList<std::shared_ptr<MediaStreamTrack>> m_tracks;
};
