#pragma once

#include "gst_media_engine.h"

#include "services/platform/short_sound_player.h"
#include "services/platform/webrtc_engine.h"

#include <QObject>

// The root object of the WebRTC plug-in: the engine of calls and the player of the call tones.
class WebRtcPlugin : public QObject, public WebRtcEngine, public ShortSoundPlayer
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KalvoroWebRtcEngine_iid)
    Q_INTERFACES(WebRtcEngine ShortSoundPlayer)
public:
    WebRtcPlugin();

    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints request) override;
    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    QCoro::Task<std::shared_ptr<PeerConnection>>
    createPeerConnection(PeerConnectionConfiguration configuration) override;
    QCoro::Task<> switchCamera(std::shared_ptr<MediaStreamTrack> track,
                               CallEngineOverrides development) override;
    bool supportsTurnOverTls() const override { return m_engine.supportsTurnOverTls(); }

    std::unique_ptr<AudioPlayer> createPlayer() override;

private:
    GstMediaEngine m_engine;
};
