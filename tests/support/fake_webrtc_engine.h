#pragma once

#include "services/platform/rtp_sender.h"
#include "services/platform/webrtc_engine.h"
#include "support/fake_gate.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class FakeMediaStream;
class FakePeerConnection;

// The WebRTC engine without media or network: capture requests succeed with fake streams
// unless the test names an error for the microphone or the camera, and every peer connection
// is a FakePeerConnection the test drives.
class FakeWebRtcEngine : public WebRtcEngine
{
public:
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints request) override;
    QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
    QCoro::Task<std::shared_ptr<PeerConnection>>
    createPeerConnection(PeerConnectionConfiguration configuration) override;
    QCoro::Task<> switchCamera(std::shared_ptr<MediaStreamTrack> track,
                               CallEngineOverrides development) override;
    bool supportsTurnOverTls() const override { return turnOverTls; }

    std::shared_ptr<FakePeerConnection> lastConnection() const;
    std::shared_ptr<FakeMediaStream> lastStream() const;
    // Streams not disposed and connections not closed: what the engine still holds.
    int liveStreams() const;
    int openConnections() const;

    // The error text a capture of the microphone or the camera fails with ("NotFoundError:
    // ..."); none means it works.
    std::optional<QString> audioError;
    std::optional<QString> videoError;
    QList<MediaConstraints> requests;
    QList<std::shared_ptr<FakeMediaStream>> streams;
    QList<MediaDeviceInfo> devices;
    bool failDeviceList = false;
    QList<std::shared_ptr<FakePeerConnection>> connections;
    // What the senders of new connections start with, and whether they refuse new settings.
    RtpParameters senderParameters;
    bool failSenders = false;
    // New connections refuse the remote description.
    bool failRemoteDescription = false;
    int switchCameraCalls = 0;
    // When set, switching cameras fails with this text.
    QString switchCameraError;
    bool turnOverTls = false;
    // Makes capture requests and connection creation wait.
    FakeGate mediaGate;
    FakeGate connectionGate;
};
