#include "support/fake_media_stream_track.h"

FakeMediaStreamTrack::FakeMediaStreamTrack(QString kind, QString id, QString label)
    : m_kind(std::move(kind))
    , m_id(std::move(id))
    , m_label(std::move(label))
{}
