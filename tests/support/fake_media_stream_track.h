#pragma once

#include "services/platform/media_stream_track.h"

#include <QString>

// A track without a device: it remembers whether it is enabled and whether it was stopped.
class FakeMediaStreamTrack : public MediaStreamTrack
{
    Q_OBJECT
public:
    FakeMediaStreamTrack(QString kind, QString id, QString label);

    QString kind() const override { return m_kind; }
    QString id() const override { return m_id; }
    QString label() const override { return m_label; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool muted() const override { return false; }
    void stop() override { stopped = true; }

    bool stopped = false;

private:
    QString m_kind;
    QString m_id;
    QString m_label;
    bool m_enabled = true;
};
