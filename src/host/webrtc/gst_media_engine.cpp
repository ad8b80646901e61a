#include "gst_media_engine.h"

#include "gst_cameras.h"
#include "gst_capture.h"
#include "gst_devices.h"
#include "gst_local_stream.h"
#include "gst_local_track.h"
#include "gst_peer_connection.h"
#include "gst_pending.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(gstEngineLog, "kalvoro.webrtc")

namespace {

// A capture that opened after its caller stopped waiting is no one's: it is stopped at once
// (its pipeline's teardown is queued as it goes), never handed to a later call.
void dropLateCapture(std::shared_ptr<GstCapture> capture)
{
    qCInfo(gstEngineLog) << "a capture that opened after its wait gave up is stopped";
    capture.reset();
}

QString lateMessage(const char *what)
{
    return QString::fromLatin1(what).arg(std::chrono::seconds(GstRuntime::mediaLimit).count());
}

} // namespace

QCoro::Task<std::shared_ptr<MediaStream>> GstMediaEngine::getUserMedia(MediaConstraints request)
{
    auto initialized = GstRuntime::initialized();
    co_await initialized;
    const GstTestCameras test = GstTestCameras::from(request.development);
    // On the worker, after any release still under way.
    std::function<std::shared_ptr<GstCapture>()> open = [request, test] {
        return GstCapture::open(request, test);
    };
    std::function<void(std::shared_ptr<GstCapture>)> late = dropLateCapture;
    const QString message = lateMessage("the microphone or camera did not open within %1 s");
    const std::shared_ptr<GstCapture> capture =
        co_await onWorkerThread<std::shared_ptr<GstCapture>>(open, GstRuntime::mediaLimit, message,
                                                             late);
    co_return std::make_shared<GstLocalStream>(capture);
}

QCoro::Task<QList<MediaDeviceInfo>> GstMediaEngine::enumerateDevices()
{
    auto initialized = GstRuntime::initialized();
    co_await initialized;
    std::function<QList<MediaDeviceInfo>()> list = [] { return GstDevices().list(); };
    const QString message = lateMessage("the device list did not come within %1 s");
    co_return co_await onWorkerThread<QList<MediaDeviceInfo>>(list, GstRuntime::mediaLimit,
                                                              message);
}

QCoro::Task<std::shared_ptr<PeerConnection>>
GstMediaEngine::createPeerConnection(PeerConnectionConfiguration configuration)
{
    auto initialized = GstRuntime::initialized();
    co_await initialized;
    co_return std::make_shared<GstPeerConnection>(configuration);
}

QCoro::Task<> GstMediaEngine::switchCamera(std::shared_ptr<MediaStreamTrack> track,
                                           CallEngineOverrides development)
{
    auto local = std::dynamic_pointer_cast<GstLocalTrack>(track);
    std::shared_ptr<GstCapture> capture = local ? local->capture() : nullptr;
    if (!capture || track->kind() != QLatin1String("video"))
        throw std::invalid_argument("switchCamera: not a live camera track");
    const GstTestCameras test = GstTestCameras::from(development);
    std::function<bool()> switchOver = [capture, test] {
        capture->switchCamera(test);
        return true;
    };
    const QString message = lateMessage("the camera switch did not finish within %1 s");
    co_await onWorkerThread<bool>(switchOver, GstRuntime::mediaLimit, message);
}
