#include "gst_media_engine.h"

#include "gst_capture.h"
#include "gst_devices.h"
#include "gst_local_stream.h"
#include "gst_local_track.h"
#include "gst_peer_connection.h"
#include "gst_runtime.h"

#include "services/core/app_settings.h"

#include <stdexcept>

QCoro::Task<std::shared_ptr<MediaStream>> GstMediaEngine::getUserMedia(MediaConstraints request)
{
    GstRuntime::ensureInitialized();
    const bool testPattern = AppSettings::instance().testCameraPattern();
    // On the worker, after any release still under way.
    const std::shared_ptr<GstCapture> capture =
        co_await onWorkerThread<std::shared_ptr<GstCapture>>(
            [request, testPattern] { return GstCapture::open(request, testPattern); });
    co_return std::make_shared<GstLocalStream>(capture);
}

QCoro::Task<QList<MediaDeviceInfo>> GstMediaEngine::enumerateDevices()
{
    GstRuntime::ensureInitialized();
    co_return co_await onWorkerThread<QList<MediaDeviceInfo>>([] { return GstDevices().list(); });
}

QCoro::Task<std::shared_ptr<PeerConnection>>
GstMediaEngine::createPeerConnection(PeerConnectionConfiguration configuration)
{
    GstRuntime::ensureInitialized();
    co_return std::make_shared<GstPeerConnection>(configuration);
}

QCoro::Task<> GstMediaEngine::switchCamera(std::shared_ptr<MediaStreamTrack> track)
{
    auto local = std::dynamic_pointer_cast<GstLocalTrack>(track);
    std::shared_ptr<GstCapture> capture = local ? local->capture() : nullptr;
    if (!capture || track->kind() != QLatin1String("video"))
        throw std::invalid_argument("switchCamera: not a live camera track");
    co_await onWorkerThread<bool>([capture] {
        capture->switchCamera();
        return true;
    });
}
