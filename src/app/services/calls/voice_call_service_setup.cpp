/*
 * Brings up a WebRTC call from either end. startCall() and acceptCall() are coroutines that go
 * through the same stages: local media, peer connection, local tracks, bitrate caps for video,
 * then the offer or answer, sent through m_signaling. They share m_generation: each run keeps the
 * value it started with and compares it after its awaits. A difference means the call ended
 * meanwhile, and the run leaves without touching the call that is current by then. An exception
 * that stops the setup of a current call leads to endCall(). A step that holds a stream or
 * connection not yet stored in a member has to release it itself.
 */
#include "services/calls/voice_call_service.h"

#include "services/calls/call_sdp.h"
#include "services/calls/relay_servers.h"
#include "services/calls/voice_call_log.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"
#include "services/platform/peer_connection.h"
#include "services/platform/platform_registry.h"
#include "services/platform/rtp_sender.h"
#include "services/platform/webrtc_engine.h"
#include "utils/exception_text.h"

#include <algorithm>
#include <stdexcept>

// Starting and accepting a call: the local media, the peer connection and its tracks, the
// offer and the answer.

namespace {

const QString sdpTag = QStringLiteral("SDP");

// Both caps are in bits per second: 8'000'000 is the 8 Mbps and 64'000 the 64 kbps named in the
// log line of applyBitrateCaps(). That text is fixed, so it has to change together with these
// values and the frame rate below.
constexpr int videoBitrateCap = 8'000'000;
constexpr int audioBitrateCap = 64'000;
constexpr double videoFrameRateCap = 60;

// Audio is part of every request and video only on demand, so getLocalStream() builds its
// audio-only retry with the same helper by passing false.
MediaConstraints mediaRequest(bool video)
{
    MediaConstraints request;
    request.audio = AudioConstraints{};
    if (video)
        request.video = VideoConstraints{};
    request.development = AppSettings::instance().callEngineOverrides();
    return request;
}

} // namespace

// ---- outgoing calls

QCoro::Task<bool> VoiceCallService::startCall(qint64 conversationId, bool video)
{
    callLog(QStringLiteral("VoiceCallService: startCall() - conv: ")
            + QString::number(conversationId) + QStringLiteral(", target: Support"));
    // Cleared before the state check, so a start that is refused because a call is already running
    // does not show the reason of an older failure.
    m_lastStartFailure.reset();
    if (m_callState != CallState::idle) {
        callLog(QStringLiteral("VoiceCallService: startCall() aborted - already in state: ")
                    + callStateName(m_callState),
                LogLevel::warning);
        co_return false;
    }
    m_conversationId = conversationId;
    m_isVideoCall = video;
    m_isSpeakerOn = video;
    // Taken before the first await. Every later comparison asks whether the call begun here is
    // still the current one.
    const quint64 generation = m_generation;

    std::exception_ptr failure;
    try {
        setCallState(CallState::calling);
        std::shared_ptr<MediaStream> stream = co_await getLocalStream(video, generation);
        if (!stream) {
            callLog(QStringLiteral("VoiceCallService: Failed to get local stream"),
                    LogLevel::error);
            if (!m_lastStartFailure)
                m_lastStartFailure = CallStartFailure::unknown;
            // No offer has gone out at this point, so the state is cleaned up directly and no
            // call_end is sent.
            cleanup();
            co_return false;
        }
        m_localStream = stream;
        applyAudioRoute();
        co_await createPeerConnection(generation);
        // The tracks have to be on the connection before createOffer(), because the offer
        // describes the media the connection holds at that moment.
        addLocalTracks(false);
        if (m_isVideoCall) {
            co_await applyBitrateCaps(generation);
            // applyBitrateCaps() returns quietly when the call has ended, so this check is what
            // turns that into Abandoned and stops the setup.
            checkGeneration(generation);
        }

        // The local pointer keeps the connection object alive across the awaits below, even if
        // m_peerConnection is reset while one of them is suspended.
        const std::shared_ptr<PeerConnection> connection = m_peerConnection;
        const SessionDescription offer = co_await connection->createOffer();
        checkGeneration(generation);
        // The tuned text is used twice, as the local description and as the offer that is sent.
        // Both sides must work from the same SDP, so a further change to it belongs here, before
        // setLocalDescription().
        const SessionDescription tuned{CallSdp::tuneOpus(offer.sdp), offer.type};
        co_await connection->setLocalDescription(tuned);
        checkGeneration(generation);
        logSdpSummary(QStringLiteral("caller-local-offer"), tuned.sdp);

        callLog(QStringLiteral("VoiceCallService: Sending call_offer via signaling"));
        if (m_signaling)
            m_signaling->sendCallOffer(conversationId, tuned.sdp, tuned.type);
        co_return true;
    } catch (const Abandoned &) {
        callLog(
            QStringLiteral("VoiceCallService: startCall() abandoned - the call ended meanwhile"));
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    // An error can also arrive because the call ended under a pending operation. It is dropped
    // here, since endCall() below acts on whatever call is current and could hang up a newer one.
    if (generation != m_generation)
        co_return false;
    const QString error = exceptionText(failure);
    callLog(QStringLiteral("VoiceCallService: startCall() error: ") + error, LogLevel::error);
    // createPeerConnection() reports missing relays only through this marker in its exception
    // text, so the two strings must stay the same. The marker wins over a reason set earlier.
    // Without it, a reason that getLocalStream() has already classified is kept, and "unknown"
    // fills in only when there is none.
    if (error.contains(QLatin1String("TURN_UNAVAILABLE")))
        m_lastStartFailure = CallStartFailure::turnUnavailable;
    else if (!m_lastStartFailure)
        m_lastStartFailure = CallStartFailure::unknown;
    endCall();
    co_return false;
}

// The strings are taken by value on purpose: a coroutine copies such parameters into its frame, so
// they are still valid after an await, when a referenced string of the caller could be gone.
QCoro::Task<bool> VoiceCallService::acceptCall(QString sdp, QString sdpType)
{
    callLog(QStringLiteral("VoiceCallService: acceptCall() - current state: ")
            + callStateName(m_callState));
    // A refusal says why this accept failed, never why an earlier call did.
    m_lastStartFailure.reset();
    // Only a ringing call can be accepted. handleIncomingCall() sets that state together with
    // m_conversationId, which the answer is sent to later. A refusal here leaves the state as it
    // was.
    if (m_callState != CallState::ringing) {
        callLog(QStringLiteral("VoiceCallService: acceptCall() aborted - wrong state: ")
                    + callStateName(m_callState),
                LogLevel::warning);
        co_return false;
    }
    const quint64 generation = m_generation;
    std::exception_ptr failure;
    try {
        setCallState(CallState::connecting);
        // The caller's offer decides the kind of call: if it sends video, the camera is requested
        // as well and the speaker flag is set; otherwise both flags are false.
        m_isVideoCall = m_isSpeakerOn = offerSendsVideo(sdp);
        std::shared_ptr<MediaStream> stream = co_await getLocalStream(m_isVideoCall, generation);
        if (!stream) {
            callLog(QStringLiteral("VoiceCallService: Failed to get local stream for accept"),
                    LogLevel::error);
            // The caller is waiting for an answer, so this goes through endCall(), which sends
            // call_end before it cleans up.
            endCall();
            co_return false;
        }
        m_localStream = stream;
        applyAudioRoute();
        co_await createPeerConnection(generation);
        // Added ahead of createAnswer(), because the answer can only offer to send media that the
        // connection already has.
        addLocalTracks(true);
        if (m_isVideoCall) {
            co_await applyBitrateCaps(generation);
            checkGeneration(generation);
        }

        const std::shared_ptr<PeerConnection> connection = m_peerConnection;
        const SessionDescription offer{sdp, sdpType};
        co_await connection->setRemoteDescription(offer);
        checkGeneration(generation);
        // From here on handleIceCandidate() hands new candidates straight to the connection. The
        // flag must be set before the queue is processed, or candidates arriving during that work
        // would be queued again with nothing left to pick them up.
        m_remoteDescriptionSet = true;
        logSdpSummary(QStringLiteral("callee-remote-offer"), sdp);
        // Candidates may have come in while the call was ringing or the media was being opened.
        // They could not be applied without a remote description and are added now.
        co_await processQueuedCandidates(generation);
        checkGeneration(generation);

        const SessionDescription answer = co_await connection->createAnswer();
        checkGeneration(generation);
        const SessionDescription tuned{CallSdp::tuneOpus(answer.sdp), answer.type};
        co_await connection->setLocalDescription(tuned);
        checkGeneration(generation);
        logSdpSummary(QStringLiteral("callee-local-answer"), tuned.sdp);
        // The time limit for connecting starts once the answer is in place. The caller starts its
        // own in handleCallAnswer(), so the time a call spends ringing does not count on either
        // side.
        startConnectWatch();

        callLog(QStringLiteral("VoiceCallService: Sending call_answer via signaling"));
        if (m_signaling)
            m_signaling->sendCallAnswer(m_conversationId.value_or(0), tuned.sdp, tuned.type);
        co_return true;
    } catch (const Abandoned &) {
        callLog(
            QStringLiteral("VoiceCallService: acceptCall() abandoned - the call ended meanwhile"));
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != m_generation)
        co_return false;
    callLog(QStringLiteral("VoiceCallService: acceptCall() error: ") + exceptionText(failure),
            LogLevel::error);
    endCall();
    co_return false;
}

// ---- media

QCoro::Task<std::shared_ptr<MediaStream>> VoiceCallService::getLocalStream(bool video,
                                                                           quint64 generation)
{
    callLog(QStringLiteral("VoiceCallService: 🎤 Requesting ")
            + (video ? QStringLiteral("camera + microphone") : QStringLiteral("microphone"))
            + QStringLiteral(" access..."));
    const std::shared_ptr<WebRtcEngine> engine = PlatformRegistry::instance().get<WebRtcEngine>();
    std::shared_ptr<MediaStream> stream;
    std::exception_ptr failure;
    try {
        const MediaConstraints request = mediaRequest(video);
        stream = co_await engine->getUserMedia(request);
    } catch (...) {
        // The error is only stored here, because C++ does not allow co_await inside a catch block
        // and the audio-only retry below needs one.
        failure = std::current_exception();
    }
    // The stream is not in m_localStream yet, so nobody else can release it. Without dispose() the
    // microphone or camera could stay open after the call has ended.
    if (generation != m_generation) {
        if (stream)
            stream->dispose();
        throw Abandoned{};
    }
    // An audio request has nothing smaller to fall back to. The reason is stored before the
    // exception goes on, so that startCall() finds it set and does not replace it with "unknown".
    if (failure && !video) {
        const QString error = exceptionText(failure);
        m_lastStartFailure = classifyMediaError(error);
        callLog(QStringLiteral("VoiceCallService: ❌ getUserMedia(audio) failed [")
                    + callStartFailureName(*m_lastStartFailure) + QStringLiteral("]: ") + error,
                LogLevel::error);
        std::rethrow_exception(failure);
    }
    // With video requested, a failure may be due to the camera alone, so one more attempt is made
    // with the microphone only. The first error is just a warning; if the retry fails too, it is
    // the second error that is classified and rethrown.
    if (failure) {
        callLog(QStringLiteral("VoiceCallService: getUserMedia(audio+video) failed, falling back "
                               "to audio-only: ")
                    + exceptionText(failure),
                LogLevel::warning);
        std::exception_ptr fallbackFailure;
        try {
            const MediaConstraints request = mediaRequest(false);
            stream = co_await engine->getUserMedia(request);
        } catch (...) {
            fallbackFailure = std::current_exception();
        }
        if (generation != m_generation) {
            if (stream)
                stream->dispose();
            throw Abandoned{};
        }
        if (fallbackFailure) {
            const QString error = exceptionText(fallbackFailure);
            m_lastStartFailure = classifyMediaError(error);
            callLog(QStringLiteral("VoiceCallService: ❌ audio-only fallback also failed [")
                        + callStartFailureName(*m_lastStartFailure) + QStringLiteral("]: ") + error,
                    LogLevel::error);
            std::rethrow_exception(fallbackFailure);
        }
        co_return stream;
    }

    callLog(QStringLiteral("VoiceCallService: ✓✓✓ Audio stream acquired"));
    const auto tracks = stream->tracks();
    callLog(QStringLiteral("VoiceCallService: Stream tracks: ") + QString::number(tracks.size()));
    for (const auto &track : tracks) {
        callLog(QStringLiteral("VoiceCallService: Track: kind=") + track->kind()
                + QStringLiteral(", label=\"") + track->label() + QStringLiteral("\", enabled=")
                + flagText(track->enabled()) + QStringLiteral(", muted=")
                + flagText(track->muted()));
    }
    // logDevices() keeps enumeration errors to itself. When it reports that the call has ended,
    // the stream still belongs to this function and is disposed before the exception goes on.
    try {
        co_await logDevices(generation);
    } catch (const Abandoned &) {
        stream->dispose();
        throw;
    }
    co_return stream;
}

QCoro::Task<> VoiceCallService::logDevices(quint64 generation)
{
    QList<MediaDeviceInfo> devices;
    QString error;
    try {
        const std::shared_ptr<WebRtcEngine> engine =
            PlatformRegistry::instance().get<WebRtcEngine>();
        devices = co_await engine->enumerateDevices();
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    // Checked before the error is looked at, so an ended call leaves through Abandoned whether or
    // not the enumeration worked.
    checkGeneration(generation);
    if (!error.isEmpty()) {
        callLog(QStringLiteral("VoiceCallService: enumerateDevices (post-permission) failed: ")
                    + error + QStringLiteral(" (non-fatal)"),
                LogLevel::debug);
        co_return;
    }
    int audioIn = 0;
    int audioOut = 0;
    int videoIn = 0;
    for (const MediaDeviceInfo &device : std::as_const(devices)) {
        // Each comparison adds 1 or 0. Two "audioinput" devices and one "videoinput" give 2, 0 and
        // 1; a device of another kind is not counted but still appears in the list below.
        audioIn += device.kind == QLatin1String("audioinput");
        audioOut += device.kind == QLatin1String("audiooutput");
        videoIn += device.kind == QLatin1String("videoinput");
    }
    callLog(QStringLiteral("VoiceCallService: Devices after permission — audio in: ")
            + QString::number(audioIn) + QStringLiteral(", audio out: ") + QString::number(audioOut)
            + QStringLiteral(", video in: ") + QString::number(videoIn));
    for (int i = 0; i < devices.size(); ++i) {
        const MediaDeviceInfo &device = devices.at(i);
        callLog(QStringLiteral("VoiceCallService: Device ") + QString::number(i)
                    + QStringLiteral(": kind=") + device.kind + QStringLiteral(", label=\"")
                    + device.label + QStringLiteral("\", deviceId=") + device.deviceId,
                LogLevel::debug);
    }
}

void VoiceCallService::applyAudioRoute()
{
    // The desktop plays calls on the default output; there is no earpiece to switch from.
}

QCoro::Task<> VoiceCallService::createPeerConnection(quint64 generation)
{
    callLog(QStringLiteral("VoiceCallService: Creating RTCPeerConnection..."), LogLevel::debug);
    const QList<IceServer> servers = co_await RelayServers::getIceServers();
    checkGeneration(generation);
    // An empty server list stops the setup before a connection exists. startCall() recognises the
    // marker in this text and reports turnUnavailable.
    if (servers.isEmpty())
        throw std::runtime_error("Bad state: TURN_UNAVAILABLE");

    const std::shared_ptr<WebRtcEngine> engine = PlatformRegistry::instance().get<WebRtcEngine>();
    PeerConnectionConfiguration configuration;
    configuration.iceTransportPolicy = m_iceTransportPolicy;
    configuration.development = AppSettings::instance().callEngineOverrides();
    int skipped = 0;
    // The loop works on a copy of each server, because URLs are removed from it. With "turn:a" and
    // "turns:a" on an engine without TLS support, the size goes from 2 to 1, skipped grows by 1
    // and the server stays with "turn:a". A server left without URLs is not passed on.
    for (IceServer server : servers) {
        if (!engine->supportsTurnOverTls()) {
            const qsizetype before = server.urls.size();
            server.urls.removeIf(
                [](const QString &url) { return url.startsWith(QLatin1String("turns:")); });
            skipped += int(before - server.urls.size());
        }
        if (!server.urls.isEmpty())
            configuration.iceServers << server;
    }
    if (skipped > 0) {
        callLog(QStringLiteral("VoiceCallService: ") + QString::number(skipped)
                    + QStringLiteral(" \"turns:\" relay address(es) skipped: TURN over TLS is not "
                                     "supported on this platform"),
                LogLevel::warning);
    }
    // With its "turns:" addresses gone a relay-only connection may have no relay left (only
    // "turns:", or "turns:" beside "stun:"): no candidate could ever reach the other side.
    const bool relayLeft = std::any_of(
        configuration.iceServers.cbegin(), configuration.iceServers.cend(),
        [](const IceServer &server) {
            return std::any_of(server.urls.cbegin(), server.urls.cend(), [](const QString &url) {
                return url.startsWith(QLatin1String("turn:"))
                       || url.startsWith(QLatin1String("turns:"));
            });
        });
    // Applies only if something was removed. "stun:a" and "turns:b" without TLS support leave just
    // "stun:a", so skipped is 1, no relay is left and the setup stops. A list that held only
    // "stun:a" from the start has skipped at 0 and goes on.
    if (skipped > 0 && !relayLeft)
        throw std::runtime_error("Bad state: TURN_UNAVAILABLE");
    const std::shared_ptr<PeerConnection> connection =
        co_await engine->createPeerConnection(configuration);
    // The new connection is not in m_peerConnection yet, so it has to be closed here if the call
    // ended while it was being created.
    if (generation != m_generation) {
        connection->close();
        throw Abandoned{};
    }
    m_peerConnection = connection;
    // A new connection has no remote description, so candidates must be queued again until one is
    // set.
    m_remoteDescriptionSet = false;
    callLog(QStringLiteral("VoiceCallService: RTCPeerConnection created successfully"));
    attachHandlers(connection.get(), generation);
    startStatsLogging();
}

// Needs m_localStream and m_peerConnection to be set. Each track is added together with its
// stream, because onTrack() on the receiving end takes the remote stream from the event and gives
// up if there is none. The flag changes only the log text.
void VoiceCallService::addLocalTracks(bool accepting)
{
    const auto tracks = m_localStream->tracks();
    for (int i = 0; i < tracks.size(); ++i) {
        const auto &track = tracks.at(i);
        m_peerConnection->addTrack(track, m_localStream);
        const QString head = accepting ? QStringLiteral("VoiceCallService: 📤 ACCEPT Track ")
                                             + QString::number(i) + QStringLiteral(": ")
                                       : QStringLiteral("VoiceCallService: 📤 Track ")
                                             + QString::number(i) + QStringLiteral(" added: ");
        callLog(head + QStringLiteral("kind=") + track->kind() + QStringLiteral(", enabled=")
                + flagText(track->enabled()) + QStringLiteral(", id=") + track->id());
    }
}

// The caps are an extra: an error is logged and the call goes on without them. Both callers use
// this for video calls only, where the audio track is capped as well.
QCoro::Task<> VoiceCallService::applyBitrateCaps(quint64 generation)
{
    if (!m_peerConnection)
        co_return;
    const std::shared_ptr<PeerConnection> connection = m_peerConnection;
    try {
        for (const std::shared_ptr<RtpSender> &sender : connection->senders()) {
            const std::shared_ptr<MediaStreamTrack> track = sender->track();
            if (!track)
                continue;
            const bool video = track->kind() == QLatin1String("video");
            if (!video && track->kind() != QLatin1String("audio"))
                continue;
            const int cap = video ? videoBitrateCap : audioBitrateCap;
            RtpParameters parameters = sender->parameters();
            // Without encodings there is nothing to put a cap on, so one active encoding at full
            // resolution (scale 1.0) is added. Existing encodings keep their other settings and
            // get just the bitrate and, for video, the frame rate.
            if (parameters.encodings.isEmpty()) {
                RtpEncodingParameters encoding;
                encoding.active = true;
                encoding.maxBitrate = cap;
                if (video)
                    encoding.maxFramerate = videoFrameRateCap;
                encoding.numTemporalLayers = 1;
                encoding.scaleResolutionDownBy = 1.0;
                encoding.priority = QStringLiteral("low");
                parameters.encodings << encoding;
            } else {
                for (RtpEncodingParameters &encoding : parameters.encodings) {
                    encoding.maxBitrate = cap;
                    if (video)
                        encoding.maxFramerate = videoFrameRateCap;
                }
            }
            co_await sender->setParameters(parameters);
            if (generation != m_generation)
                co_return;
            callLog(
                QStringLiteral("VoiceCallService: 🎚️ ")
                + (video ? QStringLiteral("Video ~8 Mbps @60fps") : QStringLiteral("Audio 64 kbps"))
                + QStringLiteral(" bitrate cap applied"));
        }
    } catch (...) {
        callLog(QStringLiteral("VoiceCallService: _applyBitrateCaps failed: ")
                    + exceptionText(std::current_exception()),
                LogLevel::warning);
    }
}

void VoiceCallService::logSdpSummary(const QString &label, const QString &sdp)
{
    try {
        for (const QString &line : CallSdp::summaryLines(label, sdp))
            LoggerService::instance().log(line, LogLevel::info, sdpTag);
    } catch (...) {
        // A summary is only a log line; it never stops a call.
    }
}
