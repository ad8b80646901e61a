#include "support/fake_webrtc_engine.h"

#include "services/platform/media_error.h"
#include "support/fake_media_stream.h"
#include "support/fake_peer_connection.h"

#include <stdexcept>

QCoro::Task<std::shared_ptr<MediaStream>> FakeWebRtcEngine::getUserMedia(MediaConstraints request)
{
    requests.append(request);
    co_await mediaGate.pass();
    if (request.audio && audioError)
        throw std::runtime_error(audioError->toStdString());
    if (request.video && videoError)
        throw std::runtime_error(videoError->toStdString());
    auto stream = std::make_shared<FakeMediaStream>(QStringLiteral("local")
                                                    + QString::number(streams.size()));
    if (request.audio)
        stream->addTrack(QStringLiteral("audio"));
    if (request.video)
        stream->addTrack(QStringLiteral("video"));
    streams.append(stream);
    co_return stream;
}

QCoro::Task<QList<MediaDeviceInfo>> FakeWebRtcEngine::enumerateDevices()
{
    if (failDeviceList)
        throw std::runtime_error("device list unavailable");
    co_return QList<MediaDeviceInfo>(devices); // a copy: QCoro moves what a member names
}

QCoro::Task<std::shared_ptr<PeerConnection>>
FakeWebRtcEngine::createPeerConnection(PeerConnectionConfiguration configuration)
{
    co_await connectionGate.pass();
    auto connection = std::make_shared<FakePeerConnection>(std::move(configuration));
    connection->senderParameters = senderParameters;
    connection->failSenders = failSenders;
    connection->failRemoteDescription = failRemoteDescription;
    connections.append(connection);
    co_return connection;
}

QCoro::Task<> FakeWebRtcEngine::switchCamera(std::shared_ptr<MediaStreamTrack>, CallEngineOverrides)
{
    ++switchCameraCalls;
    if (!switchCameraError.isEmpty())
        throw std::runtime_error(switchCameraError.toStdString());
    co_return;
}

std::shared_ptr<FakePeerConnection> FakeWebRtcEngine::lastConnection() const
{
    return connections.isEmpty() ? nullptr : connections.last();
}

std::shared_ptr<FakeMediaStream> FakeWebRtcEngine::lastStream() const
{
    return streams.isEmpty() ? nullptr : streams.last();
}

int FakeWebRtcEngine::liveStreams() const
{
    int live = 0;
    for (const auto &stream : streams)
        live += !stream->disposed;
    return live;
}

int FakeWebRtcEngine::openConnections() const
{
    int open = 0;
    for (const auto &connection : connections)
        open += !connection->closed;
    return open;
}
