#include "webrtc_plugin.h"

#include "gst_audio_player.h"
#include "gst_runtime.h"

WebRtcPlugin::WebRtcPlugin()
{
    // GStreamer starts on the media worker at once; the first call or tone finds it ready.
    GstRuntime::start();
}

QCoro::Task<std::shared_ptr<MediaStream>> WebRtcPlugin::getUserMedia(MediaConstraints request)
{
    return m_engine.getUserMedia(std::move(request));
}

QCoro::Task<QList<MediaDeviceInfo>> WebRtcPlugin::enumerateDevices()
{
    return m_engine.enumerateDevices();
}

QCoro::Task<std::shared_ptr<PeerConnection>>
WebRtcPlugin::createPeerConnection(PeerConnectionConfiguration configuration)
{
    return m_engine.createPeerConnection(std::move(configuration));
}

QCoro::Task<> WebRtcPlugin::switchCamera(std::shared_ptr<MediaStreamTrack> track,
                                         CallEngineOverrides development)
{
    return m_engine.switchCamera(std::move(track), std::move(development));
}

std::unique_ptr<AudioPlayer> WebRtcPlugin::createPlayer()
{
    return std::make_unique<GstAudioPlayer>();
}
