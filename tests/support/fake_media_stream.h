#pragma once

#include "services/platform/media_stream.h"
#include "support/fake_media_stream_track.h"

#include <QList>
#include <QString>

#include <memory>

// A stream of fake tracks that remembers whether it was disposed.
class FakeMediaStream : public MediaStream
{
public:
    explicit FakeMediaStream(QString id);

    QString id() const override { return m_id; }
    QList<std::shared_ptr<MediaStreamTrack>> tracks() const override { return m_tracks; }
    void dispose() override { disposed = true; }

    std::shared_ptr<FakeMediaStreamTrack> addTrack(const QString &kind);

    bool disposed = false;

private:
    QString m_id;
    QList<std::shared_ptr<MediaStreamTrack>> m_tracks;
};
