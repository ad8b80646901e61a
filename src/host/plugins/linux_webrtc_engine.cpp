#include "plugins/linux_webrtc_engine.h"

#include "plugins/webrtc_plugin_loader.h"

#include <QObject>

#include <stdexcept>

LinuxWebRtcEngine::LinuxWebRtcEngine(std::shared_ptr<WebRtcPluginLoader> loader)
    : m_loader(std::move(loader))
{}

WebRtcEngine *LinuxWebRtcEngine::engine()
{
    auto *engine = qobject_cast<WebRtcEngine *>(m_loader->root());
    if (!engine)
        throw std::runtime_error("the WebRTC plug-in has no engine");
    return engine;
}

QCoro::Task<std::shared_ptr<MediaStream>> LinuxWebRtcEngine::getUserMedia(MediaConstraints request)
{
    WebRtcEngine *loaded = engine();
    co_return co_await loaded->getUserMedia(std::move(request));
}

QCoro::Task<QList<MediaDeviceInfo>> LinuxWebRtcEngine::enumerateDevices()
{
    WebRtcEngine *loaded = engine();
    co_return co_await loaded->enumerateDevices();
}

QCoro::Task<std::shared_ptr<PeerConnection>>
LinuxWebRtcEngine::createPeerConnection(PeerConnectionConfiguration configuration)
{
    WebRtcEngine *loaded = engine();
    co_return co_await loaded->createPeerConnection(std::move(configuration));
}

QCoro::Task<> LinuxWebRtcEngine::switchCamera(std::shared_ptr<MediaStreamTrack> track,
                                              CallEngineOverrides development)
{
    WebRtcEngine *loaded = engine();
    co_await loaded->switchCamera(std::move(track), std::move(development));
}
