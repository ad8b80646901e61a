#include "support/fake_peer_connection.h"

#include "support/fake_media_stream.h"
#include "support/fake_rtp_sender.h"

#include <stdexcept>

FakePeerConnection::FakePeerConnection(PeerConnectionConfiguration configurationIn)
    : configuration(std::move(configurationIn))
{
    offer = {QStringLiteral("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 "
                            "OPUS/48000/2\r\na=sendrecv\r\na=mid:0\r\n"),
             QStringLiteral("offer")};
    answer = {QStringLiteral("v=0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 "
                             "OPUS/48000/2\r\na=fmtp:111 minptime=10\r\na=sendrecv\r\na=mid:0\r\n"),
              QStringLiteral("answer")};
}

std::shared_ptr<RtpSender> FakePeerConnection::addTrack(std::shared_ptr<MediaStreamTrack> track,
                                                        std::shared_ptr<MediaStream>)
{
    addedTracks.append(track);
    auto sender = std::make_shared<FakeRtpSender>(track);
    sender->current = senderParameters;
    sender->fail = failSenders;
    fakeSenders.append(sender);
    return sender;
}

QList<std::shared_ptr<RtpSender>> FakePeerConnection::senders() const
{
    QList<std::shared_ptr<RtpSender>> list;
    for (const auto &sender : fakeSenders)
        list.append(sender);
    return list;
}

QCoro::Task<SessionDescription> FakePeerConnection::createOffer()
{
    co_return SessionDescription(offer); // a copy: QCoro moves what a member names
}

QCoro::Task<SessionDescription> FakePeerConnection::createAnswer()
{
    if (!remoteDescription)
        throw std::runtime_error("createAnswer without a remote offer");
    co_return SessionDescription(answer);
}

QCoro::Task<> FakePeerConnection::setLocalDescription(SessionDescription description)
{
    localDescription = description;
    co_return;
}

QCoro::Task<> FakePeerConnection::setRemoteDescription(SessionDescription description)
{
    co_await remoteDescriptionGate.pass();
    if (failRemoteDescription)
        throw std::runtime_error("setRemoteDescription: malformed SDP");
    remoteDescription = description;
}

QCoro::Task<> FakePeerConnection::addIceCandidate(IceCandidate candidate)
{
    if (rejectCandidate && rejectCandidate(candidate))
        throw std::runtime_error("addIceCandidate: malformed candidate");
    addedCandidates.append(candidate);
    co_return;
}

QCoro::Task<QList<StatsReport>> FakePeerConnection::getStats()
{
    ++statsReads;
    co_await statsGate.pass();
    if (failStats)
        throw std::runtime_error("getStats failed");
    co_return QList<StatsReport>(stats);
}

void FakePeerConnection::emitLocalCandidate(const QString &candidate, const QString &mid, int index)
{
    Q_EMIT iceCandidate(IceCandidate{candidate, mid, index});
}

void FakePeerConnection::emitRemoteTrack(const QString &kind, bool withStream)
{
    auto stream = std::make_shared<FakeMediaStream>(QStringLiteral("remote"));
    TrackEvent event;
    event.track = stream->addTrack(kind);
    if (withStream) {
        event.streams.append(stream);
        lastRemoteStream = stream;
    }
    Q_EMIT track(event);
}
