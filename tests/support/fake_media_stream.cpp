#include "support/fake_media_stream.h"

FakeMediaStream::FakeMediaStream(QString id)
    : m_id(std::move(id))
{}

std::shared_ptr<FakeMediaStreamTrack> FakeMediaStream::addTrack(const QString &kind)
{
    const QString label = kind == QLatin1String("audio") ? QStringLiteral("Fake microphone")
                                                         : QStringLiteral("Fake camera");
    auto track = std::make_shared<FakeMediaStreamTrack>(
        kind, m_id + QLatin1Char('-') + kind + QString::number(m_tracks.size()), label);
    m_tracks.append(track);
    return track;
}
