#pragma once

#include "services/platform/media_stream_track.h"

#include <gst/gst.h>

#include <memory>

class GstFrameRelay;

// A track the other side sends: its sound goes to the default output, its pictures through
// frameArrived. Muted until the first sound or picture is decoded.
class GstRemoteTrack : public MediaStreamTrack
{
    Q_OBJECT
public:
    // Takes a reference to the playback volume (audio) when given.
    GstRemoteTrack(QString kind, GstElement *volume);
    ~GstRemoteTrack() override;

    QString kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    QString label() const override { return m_kind; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    bool muted() const override { return m_muted; }
    void stop() override;

    // The first sound or picture was decoded.
    void markFlowing();
    void setRelay(std::shared_ptr<GstFrameRelay> relay);

private:
    QString m_kind;
    QString m_id;
    bool m_enabled = true;
    bool m_muted = true;
    GstElement *m_volume;
    std::shared_ptr<GstFrameRelay> m_relay;
};
