#pragma once

#include "services/platform/rtp_sender.h"

#include <gst/gst.h>

// What a peer connection sends of one local track. Its limits are encoder settings: the
// bit-rate goes to the encoder, the frame-rate cap to the rate limiter before it. Settings
// made before the track is linked (before the offer or answer) apply once it is.
class GstSender : public RtpSender
{
public:
    explicit GstSender(std::shared_ptr<MediaStreamTrack> track);
    ~GstSender() override;

    std::shared_ptr<MediaStreamTrack> track() const override { return m_track; }
    RtpParameters parameters() const override { return m_parameters; }
    QCoro::Task<> setParameters(RtpParameters parameters) override;

    // The send branch's encoder and rate limiter (nullptr for audio), once linked.
    void setElements(GstElement *encoder, GstElement *rate);

private:
    void apply();

    std::shared_ptr<MediaStreamTrack> m_track;
    RtpParameters m_parameters;
    GstElement *m_encoder = nullptr;
    GstElement *m_rate = nullptr;
};
