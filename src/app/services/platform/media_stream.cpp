#include "services/platform/media_stream.h"

#include "services/platform/media_stream_track.h"

namespace {
QList<std::shared_ptr<MediaStreamTrack>> tracksOfKind(const MediaStream &stream, const char *kind)
{
    QList<std::shared_ptr<MediaStreamTrack>> matching;
    for (const auto &track : stream.tracks()) {
        if (track && track->kind() == QLatin1String(kind))
            matching.append(track);
    }
    return matching;
}
} // namespace

QList<std::shared_ptr<MediaStreamTrack>> MediaStream::audioTracks() const
{
    return tracksOfKind(*this, "audio");
}

QList<std::shared_ptr<MediaStreamTrack>> MediaStream::videoTracks() const
{
    return tracksOfKind(*this, "video");
}
