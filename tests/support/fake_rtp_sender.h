#pragma once

#include "services/platform/rtp_sender.h"

#include <QList>

// A sender that keeps the parameters it is given; setParameters can be made to fail.
class FakeRtpSender : public RtpSender
{
public:
    explicit FakeRtpSender(std::shared_ptr<MediaStreamTrack> track)
        : m_track(std::move(track))
    {}

    std::shared_ptr<MediaStreamTrack> track() const override { return m_track; }
    RtpParameters parameters() const override { return current; }
    QCoro::Task<> setParameters(RtpParameters parameters) override;

    RtpParameters current;
    QList<RtpParameters> applied;
    bool fail = false;

private:
    std::shared_ptr<MediaStreamTrack> m_track;
};
