#pragma once

#include "services/platform/media_stream_track.h"

#include <memory>

struct GstCapture;
struct GstTrackSwitch;
class GstFrameRelay;

// A microphone or camera track of a local capture. It does not keep the capture alive: once
// its stream is disposed, a connection that still sends it holds the pipeline alone.
class GstLocalTrack : public MediaStreamTrack
{
    Q_OBJECT
public:
    GstLocalTrack(QString kind, QString label, std::shared_ptr<GstTrackSwitch> trackSwitch,
                  std::weak_ptr<GstCapture> capture);
    ~GstLocalTrack() override;

    QString kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    QString label() const override { return m_label; }
    bool enabled() const override;
    void setEnabled(bool enabled) override;
    bool muted() const override { return false; }
    void stop() override;

    std::shared_ptr<GstCapture> capture() const { return m_capture.lock(); }
    // Shows the camera's pictures through frameArrived.
    void attachPreview();

private:
    QString m_kind;
    QString m_id;
    QString m_label;
    std::shared_ptr<GstTrackSwitch> m_switch;
    std::weak_ptr<GstCapture> m_capture;
    std::shared_ptr<GstFrameRelay> m_preview;
};
