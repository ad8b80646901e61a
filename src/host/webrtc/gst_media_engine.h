#pragma once

#include "services/platform/webrtc_engine.h"

// The WebRTC engine on GStreamer: captures, devices and peer connections.
class GstMediaEngine : public WebRtcEngine
{
public:
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints request) override;
    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    QCoro::Task<std::shared_ptr<PeerConnection>>
    createPeerConnection(PeerConnectionConfiguration configuration) override;
    QCoro::Task<> switchCamera(std::shared_ptr<MediaStreamTrack> track,
                               CallEngineOverrides development) override;
    // libnice 0.1.21 (Debian 12) has no TLS for TURN.
    bool supportsTurnOverTls() const override { return false; }
};
