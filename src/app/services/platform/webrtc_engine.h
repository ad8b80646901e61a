#pragma once

#include "services/platform/call_engine_overrides.h"
#include "services/platform/media_constraints.h"
#include "services/platform/media_device_info.h"
#include "services/platform/peer_connection_configuration.h"

#include <QCoroTask>
#include <QList>
#include <QtPlugin>

#include <memory>

class MediaStream;
class MediaStreamTrack;
class PeerConnection;

// The WebRTC engine: captures the microphone and the camera and makes peer connections. The
// Linux implementation lives in a plug-in library of its own that is loaded on the first call,
// so the media framework is not even mapped into a process that never calls. The plug-in's
// root object implements this interface too.
class WebRtcEngine
{
public:
    static constexpr const char *kindName = "WebRTC engine";
    virtual ~WebRtcEngine() = default;

    // Starts capturing what the request asks for. Fails with MediaError (NotFoundError,
    // NotReadableError, NotAllowedError) when a device is missing or cannot be started, and
    // with another error when the engine itself is not available. A capture waits until the
    // devices of an earlier call are released.
    virtual QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints request) = 0;
    // The capture and playback devices.
    virtual QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() = 0;
    virtual QCoro::Task<std::shared_ptr<PeerConnection>>
    createPeerConnection(PeerConnectionConfiguration configuration) = 0;
    // Moves a local camera track to the next camera.
    virtual QCoro::Task<> switchCamera(std::shared_ptr<MediaStreamTrack> track,
                                       CallEngineOverrides development) = 0;
    // Whether "turns:" relay addresses (TURN over TLS) can be used.
    virtual bool supportsTurnOverTls() const = 0;
};

#define KalvoroWebRtcEngine_iid "de.kalvoro-ev.mitglied.WebRtcEngine/1.0"
Q_DECLARE_INTERFACE(WebRtcEngine, KalvoroWebRtcEngine_iid)
