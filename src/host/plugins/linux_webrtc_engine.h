#pragma once

#include "services/platform/webrtc_engine.h"

#include <memory>

class WebRtcPluginLoader;

// The WebRTC engine on Linux: hands every call to the GStreamer plug-in, loaded on the first.
class LinuxWebRtcEngine : public WebRtcEngine
{
public:
    explicit LinuxWebRtcEngine(std::shared_ptr<WebRtcPluginLoader> loader);

    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints request) override;
    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    QCoro::Task<std::shared_ptr<PeerConnection>>
    createPeerConnection(PeerConnectionConfiguration configuration) override;
    QCoro::Task<> switchCamera(std::shared_ptr<MediaStreamTrack> track,
                               CallEngineOverrides development) override;
    // libnice 0.1.21 (Debian 12) has no TLS for TURN; known without loading anything.
    bool supportsTurnOverTls() const override { return false; }

private:
    WebRtcEngine *engine();

    std::shared_ptr<WebRtcPluginLoader> m_loader;
};
