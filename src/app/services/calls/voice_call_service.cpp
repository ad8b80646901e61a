#include "services/calls/voice_call_service.h"

#include "services/calls/call_sdp.h"
#include "services/calls/call_stats.h"
#include "services/calls/relay_servers.h"
#include "services/core/app_settings.h"
#include "services/core/logger_service.h"
#include "services/platform/audio_player.h"
#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"
#include "services/platform/peer_connection.h"
#include "services/platform/platform_registry.h"
#include "services/platform/rtp_sender.h"
#include "services/platform/short_sound_player.h"
#include "services/platform/webrtc_engine.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/stack_trace.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace {

const QString callTag = QStringLiteral("CALL");
const QString sdpTag = QStringLiteral("SDP");
const QString statsTag = QStringLiteral("ICESTAT");

constexpr int videoBitrateCap = 8'000'000;
constexpr int audioBitrateCap = 64'000;
constexpr double videoFrameRateCap = 60;

void callLog(const QString &message, LogLevel level = LogLevel::info)
{
    LoggerService::instance().log(message, level, callTag);
}

QString flagText(bool flag)
{
    return flag ? QStringLiteral("true") : QStringLiteral("false");
}

MediaConstraints mediaRequest(bool video)
{
    MediaConstraints request;
    request.audio = AudioConstraints{};
    if (video)
        request.video = VideoConstraints{};
    request.development = AppSettings::instance().callEngineOverrides();
    return request;
}

QByteArray soundFile(const char *name)
{
    QFile file(QStringLiteral(":/assets/sounds/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("sound file assets/sounds/" + std::string(name) + " is missing");
    return file.readAll();
}

// The calling code's stack, for the log line of a hang-up: which path ended the call.
QString hangUpStack()
{
    const QStringList frames = StackTrace::capture(1).lines();
    QStringList lines;
    for (qsizetype i = 0; i < frames.size(); ++i)
        lines << QStringLiteral("#") + QString::number(i) + QLatin1Char(' ') + frames.at(i);
    return lines.isEmpty() ? QStringLiteral("<unavailable>") : lines.join(QLatin1Char('\n'));
}

bool isRelayCandidate(const QString &candidate)
{
    return candidate.contains(QLatin1String(" typ relay"));
}

} // namespace

VoiceCallService &VoiceCallService::instance()
{
    // Never destroyed: it outlives every page, and its timers must not outlive the event loop.
    static VoiceCallService *service = new VoiceCallService;
    return *service;
}

VoiceCallService::VoiceCallService()
{
    makeTimers();
}

void VoiceCallService::makeTimers()
{
    delete m_statsTimer;
    delete m_connectTimer;
    delete m_relayTimer;
    m_statsTimer = AppTimer::create(this);
    connect(m_statsTimer, &AppTimer::timeout, this,
            [this] { detach(logStats(m_generation), "ICESTAT"); });
    m_connectTimer = AppTimer::create(this);
    m_connectTimer->setSingleShot(true);
    connect(m_connectTimer, &AppTimer::timeout, this, [this] {
        connectionLost(QStringLiteral("no connection ") + QString::number(m_connectLimit.count())
                       + QStringLiteral(" ms after both descriptions were set"));
    });
    m_relayTimer = AppTimer::create(this);
    m_relayTimer->setSingleShot(true);
    connect(m_relayTimer, &AppTimer::timeout, this, [this] {
        if (!m_relayCandidateSeen)
            connectionLost(QStringLiteral("ICE gathering completed without a relay candidate"));
    });
}

void VoiceCallService::resetForTests()
{
    VoiceCallService &service = instance();
    service.cleanup();
    service.m_lastStartFailure.reset();
    service.m_signaling = nullptr;
    service.m_ringbackPlayer.reset();
    service.m_rejectedTonePlayer.reset();
    // Timers come anew from the current source, so a test's manual timers drive them.
    service.makeTimers();
    service.m_statsInterval = statsInterval;
    service.m_connectLimit = connectLimit;
    service.m_deadPathLimit = deadPathLimit;
    service.m_iceTransportPolicy = QStringLiteral("relay");
    RelayServers::clearCache();
}

void VoiceCallService::setLimitsForTests(std::chrono::milliseconds stats,
                                         std::chrono::milliseconds connect,
                                         std::chrono::milliseconds deadPath)
{
    m_statsInterval = stats;
    m_connectLimit = connect;
    m_deadPathLimit = deadPath;
}

bool VoiceCallService::offerSendsVideo(const QString &sdp)
{
    return CallSdp::offerSendsVideo(sdp);
}

void VoiceCallService::checkGeneration(quint64 generation) const
{
    if (generation != m_generation)
        throw Abandoned{};
}

// ---- state and tones

void VoiceCallService::setCallState(CallState state)
{
    callLog(QStringLiteral("VoiceCallService: STATE CHANGE: ") + callStateName(m_callState)
            + QStringLiteral(" → ") + callStateName(state)
            + QStringLiteral(" (notifying listeners)"));
    m_callState = state;
    updateRingSound(state);
    Q_EMIT callStateChanged(state);
}

void VoiceCallService::updateRingSound(CallState state)
{
    // The desktop has no system ringtone: ringing only stops the ring-back tone.
    try {
        if (state == CallState::calling)
            playRingback();
        else
            stopRingback();
    } catch (...) {
        callLog(QStringLiteral("VoiceCallService: ring sound error: ")
                    + exceptionText(std::current_exception()),
                LogLevel::warning);
    }
}

void VoiceCallService::playRingback()
{
    const QString failure = QStringLiteral("VoiceCallService: ringback error: ");
    try {
        if (m_ringbackPlayer && m_ringbackPlayer->isPlaying())
            return;
        if (!m_ringbackPlayer)
            m_ringbackPlayer = PlatformRegistry::instance().get<ShortSoundPlayer>()->createPlayer();
        detach(reportToneFailure(m_ringbackPlayer->play(soundFile("ringback.wav"), true), failure),
               "CALL");
    } catch (...) {
        callLog(failure + exceptionText(std::current_exception()), LogLevel::warning);
    }
}

void VoiceCallService::stopRingback()
{
    if (m_ringbackPlayer)
        m_ringbackPlayer->stop();
}

void VoiceCallService::playRejectedTone()
{
    const QString failure = QStringLiteral("VoiceCallService: rejected tone error: ");
    try {
        if (!m_rejectedTonePlayer) {
            m_rejectedTonePlayer =
                PlatformRegistry::instance().get<ShortSoundPlayer>()->createPlayer();
        }
        m_rejectedTonePlayer->stop();
        detach(reportToneFailure(m_rejectedTonePlayer->play(soundFile("rejected.wav"), false),
                                 failure),
               "CALL");
    } catch (...) {
        callLog(failure + exceptionText(std::current_exception()), LogLevel::warning);
    }
}

QCoro::Task<> VoiceCallService::reportToneFailure(QCoro::Task<> started, QString failure)
{
    // The sound output starts off the GUI thread; its failure only comes later, and is only
    // logged: a tone never affects the call.
    QString error;
    try {
        co_await started;
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (!error.isEmpty())
        callLog(failure + error, LogLevel::warning);
}

// ---- outgoing calls

QCoro::Task<bool> VoiceCallService::startCall(qint64 conversationId, bool video)
{
    callLog(QStringLiteral("VoiceCallService: startCall() - conv: ")
            + QString::number(conversationId) + QStringLiteral(", target: Support"));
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
            cleanup();
            co_return false;
        }
        m_localStream = stream;
        applyAudioRoute();
        co_await createPeerConnection(generation);
        addLocalTracks(false);
        if (m_isVideoCall) {
            co_await applyBitrateCaps(generation);
            checkGeneration(generation);
        }

        const std::shared_ptr<PeerConnection> connection = m_peerConnection;
        const SessionDescription offer = co_await connection->createOffer();
        checkGeneration(generation);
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
    if (generation != m_generation)
        co_return false;
    const QString error = exceptionText(failure);
    callLog(QStringLiteral("VoiceCallService: startCall() error: ") + error, LogLevel::error);
    if (error.contains(QLatin1String("TURN_UNAVAILABLE")))
        m_lastStartFailure = CallStartFailure::turnUnavailable;
    else if (!m_lastStartFailure)
        m_lastStartFailure = CallStartFailure::unknown;
    endCall();
    co_return false;
}

// ---- incoming calls

void VoiceCallService::handleIncomingCall(qint64 conversationId, const QString &callerName)
{
    callLog(QStringLiteral("VoiceCallService: handleIncomingCall() - from: ") + callerName
            + QStringLiteral(" (conv: ") + QString::number(conversationId)
            + QStringLiteral("), current state: ") + callStateName(m_callState));
    if (m_callState == CallState::idle) {
        m_conversationId = conversationId;
        setCallState(CallState::ringing);
        return;
    }
    callLog(QStringLiteral("VoiceCallService: Already in call (") + callStateName(m_callState)
                + QStringLiteral("), auto-rejecting with busy"),
            LogLevel::warning);
    if (m_signaling)
        m_signaling->sendCallReject(conversationId, QStringLiteral("busy"));
}

QCoro::Task<bool> VoiceCallService::acceptCall(QString sdp, QString sdpType)
{
    callLog(QStringLiteral("VoiceCallService: acceptCall() - current state: ")
            + callStateName(m_callState));
    // A refusal says why this accept failed, never why an earlier call did.
    m_lastStartFailure.reset();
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
        m_isVideoCall = m_isSpeakerOn = offerSendsVideo(sdp);
        std::shared_ptr<MediaStream> stream = co_await getLocalStream(m_isVideoCall, generation);
        if (!stream) {
            callLog(QStringLiteral("VoiceCallService: Failed to get local stream for accept"),
                    LogLevel::error);
            endCall();
            co_return false;
        }
        m_localStream = stream;
        applyAudioRoute();
        co_await createPeerConnection(generation);
        addLocalTracks(true);
        if (m_isVideoCall) {
            co_await applyBitrateCaps(generation);
            checkGeneration(generation);
        }

        const std::shared_ptr<PeerConnection> connection = m_peerConnection;
        const SessionDescription offer{sdp, sdpType};
        co_await connection->setRemoteDescription(offer);
        checkGeneration(generation);
        m_remoteDescriptionSet = true;
        logSdpSummary(QStringLiteral("callee-remote-offer"), sdp);
        co_await processQueuedCandidates(generation);
        checkGeneration(generation);

        const SessionDescription answer = co_await connection->createAnswer();
        checkGeneration(generation);
        const SessionDescription tuned{CallSdp::tuneOpus(answer.sdp), answer.type};
        co_await connection->setLocalDescription(tuned);
        checkGeneration(generation);
        logSdpSummary(QStringLiteral("callee-local-answer"), tuned.sdp);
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

// ---- signalling from the other side

QCoro::Task<> VoiceCallService::handleCallAnswer(QString sdp, QString sdpType)
{
    callLog(QStringLiteral("VoiceCallService: handleCallAnswer() - current state: ")
            + callStateName(m_callState) + QStringLiteral(", sdpType: ") + sdpType);
    if (m_callState != CallState::calling || !m_peerConnection) {
        callLog(QStringLiteral("VoiceCallService: handleCallAnswer() aborted - wrong state: ")
                    + callStateName(m_callState),
                LogLevel::warning);
        co_return;
    }
    const quint64 generation = m_generation;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<PeerConnection> connection = m_peerConnection;
        const SessionDescription answer{sdp, sdpType};
        co_await connection->setRemoteDescription(answer);
        checkGeneration(generation);
        m_remoteDescriptionSet = true;
        callLog(QStringLiteral("VoiceCallService: Remote description (answer) set successfully"));
        logSdpSummary(QStringLiteral("caller-remote-answer"), sdp);
        startConnectWatch();
        co_await processQueuedCandidates(generation);
        checkGeneration(generation);
        callLog(QStringLiteral("VoiceCallService: Waiting for WebRTC connection to establish..."));
        co_return;
    } catch (const Abandoned &) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != m_generation)
        co_return;
    callLog(QStringLiteral("VoiceCallService: handleCallAnswer() error: ") + exceptionText(failure),
            LogLevel::error);
    endCall();
}

QCoro::Task<> VoiceCallService::handleIceCandidate(QString candidate, QString sdpMid,
                                                   int sdpMLineIndex)
{
    const IceCandidate remote{candidate, sdpMid, sdpMLineIndex};
    if (m_callState == CallState::idle) {
        // No call to apply it to: a late candidate of an ended call, or one for nobody.
        callLog(
            QStringLiteral("VoiceCallService: handleIceCandidate() in idle - candidate dropped"),
            LogLevel::debug);
        co_return;
    }
    if (!m_peerConnection) {
        callLog(QStringLiteral("VoiceCallService: ⚠️ handleIceCandidate() - NO PEER CONNECTION "
                               "YET! Queuing candidate..."),
                LogLevel::warning);
    } else if (m_remoteDescriptionSet) {
        const std::shared_ptr<PeerConnection> connection = m_peerConnection;
        QString error;
        try {
            co_await connection->addIceCandidate(remote);
        } catch (...) {
            error = exceptionText(std::current_exception());
        }
        if (error.isEmpty()) {
            callLog(QStringLiteral("VoiceCallService: ✓ ICE candidate added successfully"));
        } else {
            callLog(QStringLiteral("VoiceCallService: ❌ ICE candidate error: ") + error,
                    LogLevel::error);
        }
        co_return;
    } else {
        callLog(QStringLiteral("VoiceCallService: ⏳ Remote description not set yet, queuing ICE "
                               "candidate (mid: ")
                + sdpMid + QLatin1Char(')'));
    }
    m_pendingCandidates.append(remote);
    callLog(QStringLiteral("VoiceCallService: 📦 ICE candidate queued (total: ")
            + QString::number(m_pendingCandidates.size()) + QLatin1Char(')'));
}

QCoro::Task<> VoiceCallService::processQueuedCandidates(quint64 generation)
{
    if (m_pendingCandidates.isEmpty()) {
        callLog(QStringLiteral("VoiceCallService: No queued ICE candidates to process"),
                LogLevel::debug);
        co_return;
    }
    // Candidates that come meanwhile go straight in: the remote description is set.
    const QList<IceCandidate> queued = std::exchange(m_pendingCandidates, {});
    callLog(QStringLiteral("VoiceCallService: ⚡ Processing ") + QString::number(queued.size())
            + QStringLiteral(" queued ICE candidates"));
    const std::shared_ptr<PeerConnection> connection = m_peerConnection;
    for (const IceCandidate &candidate : queued) {
        QString error;
        try {
            co_await connection->addIceCandidate(candidate);
        } catch (...) {
            error = exceptionText(std::current_exception());
        }
        if (generation != m_generation)
            co_return;
        if (error.isEmpty()) {
            callLog(QStringLiteral("VoiceCallService: ✓ Queued candidate added (mid: ")
                        + candidate.sdpMid + QLatin1Char(')'),
                    LogLevel::debug);
        } else {
            callLog(QStringLiteral("VoiceCallService: ❌ Error adding queued candidate: ") + error,
                    LogLevel::error);
        }
    }
    callLog(QStringLiteral("VoiceCallService: ✅ All queued ICE candidates processed"));
}

void VoiceCallService::handleCallRejected(const QString &reason)
{
    callLog(QStringLiteral("VoiceCallService: handleCallRejected() - reason: ") + reason
            + QStringLiteral(", current state: ") + callStateName(m_callState));
    if (m_callState != CallState::calling) {
        callLog(QStringLiteral("VoiceCallService: handleCallRejected() - not in calling state, "
                               "ignoring"),
                LogLevel::debug);
        return;
    }
    playRejectedTone();
    cleanup();
}

void VoiceCallService::handleCallEnded()
{
    callLog(QStringLiteral("VoiceCallService: handleCallEnded() - cleaning up"));
    cleanup();
}

void VoiceCallService::endCall()
{
    callLog(QStringLiteral("🛑🛑🛑 endCall() CALLED - current state: ")
            + callStateName(m_callState) + QStringLiteral("\n🛑 Call was in conversation: ")
            + (m_conversationId ? QString::number(*m_conversationId) : QStringLiteral("null"))
            + QStringLiteral("\n🛑 Stack trace:\n") + hangUpStack());
    if (m_callState == CallState::idle) {
        callLog(QStringLiteral("VoiceCallService: endCall() - already idle, nothing to do"),
                LogLevel::debug);
        return;
    }
    const qint64 id = m_conversationId.value_or(0);
    callLog(QStringLiteral("VoiceCallService: 📤 Sending call_end via signaling to conversation ")
            + QString::number(id));
    if (m_signaling)
        m_signaling->sendCallEnd(id);
    callLog(QStringLiteral("VoiceCallService: 🧹 Starting cleanup..."));
    cleanup();
    callLog(QStringLiteral("VoiceCallService: ✅ endCall() complete"));
}

// ---- release

void VoiceCallService::cleanup()
{
    callLog(QStringLiteral("VoiceCallService: _cleanup() - releasing WebRTC resources"));
    stopStatsLogging();
    m_connectTimer->stop();
    m_relayTimer->stop();
    // Every step still waiting for this call gives up when it resumes.
    ++m_generation;
    if (const std::shared_ptr<MediaStream> stream = std::exchange(m_localStream, nullptr)) {
        for (const auto &track : stream->tracks())
            track->stop();
        stream->dispose();
    }
    if (const std::shared_ptr<MediaStream> stream = std::exchange(m_remoteStream, nullptr))
        stream->dispose();
    Q_EMIT remoteStreamChanged(nullptr);
    if (const std::shared_ptr<PeerConnection> connection =
            std::exchange(m_peerConnection, nullptr)) {
        disconnect(connection.get(), nullptr, this, nullptr);
        connection->close();
    }
    m_pendingCandidates.clear();
    m_remoteDescriptionSet = false;
    m_isMuted = false;
    m_isSpeakerOn = false;
    m_isVideoCall = false;
    m_isCameraOff = false;
    m_conversationId.reset();
    m_relayCandidateSeen = false;
    m_lastReceived.reset();
    m_quietFor = std::chrono::milliseconds(0);
    setCallState(CallState::idle);
    callLog(QStringLiteral("VoiceCallService: Cleanup completed, state reset to idle"),
            LogLevel::debug);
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
        failure = std::current_exception();
    }
    if (generation != m_generation) {
        if (stream)
            stream->dispose();
        throw Abandoned{};
    }
    if (failure && !video) {
        const QString error = exceptionText(failure);
        m_lastStartFailure = classifyMediaError(error);
        callLog(QStringLiteral("VoiceCallService: ❌ getUserMedia(audio) failed [")
                    + callStartFailureName(*m_lastStartFailure) + QStringLiteral("]: ") + error,
                LogLevel::error);
        std::rethrow_exception(failure);
    }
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
    if (servers.isEmpty())
        throw std::runtime_error("Bad state: TURN_UNAVAILABLE");

    const std::shared_ptr<WebRtcEngine> engine = PlatformRegistry::instance().get<WebRtcEngine>();
    PeerConnectionConfiguration configuration;
    configuration.iceTransportPolicy = m_iceTransportPolicy;
    configuration.development = AppSettings::instance().callEngineOverrides();
    int skipped = 0;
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
    if (skipped > 0 && !relayLeft)
        throw std::runtime_error("Bad state: TURN_UNAVAILABLE");
    const std::shared_ptr<PeerConnection> connection =
        co_await engine->createPeerConnection(configuration);
    if (generation != m_generation) {
        connection->close();
        throw Abandoned{};
    }
    m_peerConnection = connection;
    m_remoteDescriptionSet = false;
    callLog(QStringLiteral("VoiceCallService: RTCPeerConnection created successfully"));
    attachHandlers(connection.get(), generation);
    startStatsLogging();
}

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

// ---- the connection's events

void VoiceCallService::attachHandlers(PeerConnection *connection, quint64 generation)
{
    // Events of a connection that belongs to an ended call change nothing.
    auto current = [this, generation] { return generation == m_generation; };
    connect(connection, &PeerConnection::connectionStateChanged, this,
            [this, current](PeerConnectionState state) {
                if (current())
                    onConnectionState(state);
            });
    connect(connection, &PeerConnection::track, this, [this, current](const TrackEvent &event) {
        if (current())
            onTrack(event);
    });
    connect(connection, &PeerConnection::iceConnectionStateChanged, this,
            [this, current](IceConnectionState state) {
                if (!current())
                    return;
                callLog(QStringLiteral("VoiceCallService: ICE connection state: ")
                        + iceConnectionStateName(state));
                Q_EMIT iceConnectionStateChanged(state);
            });
    connect(connection, &PeerConnection::iceCandidate, this,
            [this, current](const IceCandidate &candidate) {
                if (current())
                    onLocalCandidate(candidate);
            });
    connect(connection, &PeerConnection::iceGatheringStateChanged, this,
            [this, current](IceGatheringState state) {
                if (current())
                    onGatheringState(state);
            });
    connect(connection, &PeerConnection::signalingStateChanged, this,
            [current](SignalingState state) {
                if (current()) {
                    callLog(QStringLiteral("VoiceCallService: Signaling state: ")
                            + signalingStateName(state));
                }
            });
}

void VoiceCallService::onConnectionState(PeerConnectionState state)
{
    callLog(QStringLiteral("VoiceCallService: ✓✓✓ RTCPeerConnection State: ")
            + peerConnectionStateName(state) + QStringLiteral(" ✓✓✓"));
    switch (state) {
    case PeerConnectionState::connected:
        callLog(QStringLiteral("VoiceCallService: ★★★ WebRTC connection ESTABLISHED! Changing to "
                               "inCall state ★★★"));
        m_connectTimer->stop();
        setCallState(CallState::inCall);
        applyAudioRoute();
        return;
    case PeerConnectionState::disconnected:
    case PeerConnectionState::failed: {
        const bool failed = state == PeerConnectionState::failed;
        const LogLevel level = failed ? LogLevel::error : LogLevel::warning;
        callLog(
            QStringLiteral("VoiceCallService: Connection ")
                + (failed ? QStringLiteral("FAILED") : QStringLiteral("DISCONNECTED"))
                + QStringLiteral(" - previous state: ") + callStateName(m_callState)
                + QStringLiteral(", conversation: ")
                + (m_conversationId ? QString::number(*m_conversationId) : QStringLiteral("null"))
                + QStringLiteral(", local stream: ") + flagText(m_localStream != nullptr)
                + QStringLiteral(", remote stream: ") + flagText(m_remoteStream != nullptr),
            level);
        if (failed) {
            callLog(QStringLiteral("VoiceCallService: ❌ This usually means ICE connection could "
                                   "not be established!"),
                    level);
        }
        if (m_conversationId) {
            callLog(QStringLiteral("VoiceCallService: 📤 Sending call_end due to ")
                    + (failed ? QStringLiteral("FAILED") : QStringLiteral("DISCONNECTED"))
                    + QStringLiteral(" state"));
            if (m_signaling)
                m_signaling->sendCallEnd(*m_conversationId);
        }
        cleanup();
        return;
    }
    case PeerConnectionState::new_:
    case PeerConnectionState::closed:
        callLog(QStringLiteral("VoiceCallService: Connection state: ")
                    + peerConnectionStateName(state),
                LogLevel::debug);
        return;
    case PeerConnectionState::connecting:
        callLog(QStringLiteral("VoiceCallService: Connection state: connecting"));
        return;
    }
    callLog(QStringLiteral("VoiceCallService: Connection state: UNKNOWN (")
                + peerConnectionStateName(state) + QLatin1Char(')'),
            LogLevel::warning);
}

void VoiceCallService::onTrack(const TrackEvent &event)
{
    callLog(QStringLiteral("VoiceCallService: 📥 Remote track: kind=")
            + (event.track ? event.track->kind() : QStringLiteral("null"))
            + QStringLiteral(", enabled=") + flagText(event.track && event.track->enabled())
            + QStringLiteral(", muted=") + flagText(event.track && event.track->muted())
            + QStringLiteral(", streams=") + QString::number(event.streams.size()));
    if (event.streams.isEmpty()) {
        callLog(QStringLiteral(
                    "VoiceCallService: ⚠️⚠️⚠️ onTrack event but NO STREAMS! This is "
                    "abnormal!"),
                LogLevel::warning);
        return;
    }
    m_remoteStream = event.streams.first();
    Q_EMIT remoteStreamChanged(m_remoteStream);
    if (m_callState == CallState::connecting || m_callState == CallState::calling) {
        callLog(QStringLiteral("VoiceCallService: ★★★ WORKAROUND: Remote stream received → "
                               "assuming connection established!"));
        setCallState(CallState::inCall);
        applyAudioRoute();
    }
}

void VoiceCallService::onLocalCandidate(const IceCandidate &candidate)
{
    if (candidate.candidate.isEmpty()) {
        callLog(QStringLiteral("VoiceCallService: ICE gathering finished (end-of-candidates)"),
                LogLevel::debug);
        return;
    }
    if (isRelayCandidate(candidate.candidate)) {
        m_relayCandidateSeen = true;
        m_relayTimer->stop();
    }
    callLog(QStringLiteral("VoiceCallService: ➤ Generated local ICE candidate (mid: ")
            + candidate.sdpMid + QStringLiteral(", index: ")
            + QString::number(candidate.sdpMLineIndex) + QLatin1Char(')'));
    if (m_signaling) {
        m_signaling->sendIceCandidate(m_conversationId.value_or(0), candidate.candidate,
                                      candidate.sdpMid, candidate.sdpMLineIndex);
    }
}

void VoiceCallService::onGatheringState(IceGatheringState state)
{
    callLog(QStringLiteral("VoiceCallService: ICE gathering state: ")
            + iceGatheringStateName(state));
    // Without a relay candidate the other side can never be reached, and the ICE library does
    // not say so: wrong credentials or a STUN-only answer just gather nothing. A candidate
    // handed out just after "complete" still counts.
    if (state == IceGatheringState::complete && !m_relayCandidateSeen)
        m_relayTimer->start(relayCandidateGrace);
}

void VoiceCallService::connectionLost(const QString &reason)
{
    if (m_callState == CallState::idle || !m_peerConnection)
        return;
    callLog(QStringLiteral("VoiceCallService: ❌ Connection failed: ") + reason, LogLevel::error);
    onConnectionState(PeerConnectionState::failed);
}

void VoiceCallService::startConnectWatch()
{
    m_connectTimer->start(m_connectLimit);
}

// ---- statistics

void VoiceCallService::startStatsLogging()
{
    m_statsReading = false;
    m_lastReceived.reset();
    m_quietFor = std::chrono::milliseconds(0);
    m_statsTimer->start(m_statsInterval);
}

void VoiceCallService::stopStatsLogging()
{
    m_statsTimer->stop();
}

QCoro::Task<> VoiceCallService::logStats(quint64 generation)
{
    // A read still under way is never overlapped: that tick is skipped.
    if (!m_peerConnection || m_statsReading || generation != m_generation)
        co_return;
    m_statsReading = true;
    const std::shared_ptr<PeerConnection> connection = m_peerConnection;
    QList<StatsReport> reports;
    QString error;
    try {
        reports = co_await connection->getStats();
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (generation != m_generation)
        co_return;
    m_statsReading = false;
    if (!error.isEmpty()) {
        // A failed read says nothing about the path: it neither counts as quiet nor as alive.
        LoggerService::instance().log(QStringLiteral("VoiceCallService: getStats logging error: ")
                                          + error,
                                      LogLevel::warning, statsTag);
        co_return;
    }
    for (const QString &line : CallStats::lines(reports))
        LoggerService::instance().log(line, LogLevel::info, statsTag);
    watchDeadPath(reports);
}

void VoiceCallService::watchDeadPath(const QList<StatsReport> &reports)
{
    // A relay that died, or a path that broke under an established connection, is never
    // reported by the ICE library: nothing more comes in. Media alone is no sign of life, since
    // the other side may hold or mute the call and send control reports only.
    const std::optional<qint64> received = CallStats::receivedFromPeer(reports);
    if (m_callState != CallState::inCall) {
        m_quietFor = std::chrono::milliseconds(0);
        m_lastReceived = received;
        return;
    }
    // An engine that counts nothing tells nothing either way.
    if (!received)
        return;
    if (!m_lastReceived || *received > *m_lastReceived) {
        m_lastReceived = received;
        m_quietFor = std::chrono::milliseconds(0);
        return;
    }
    m_quietFor += m_statsInterval;
    if (m_quietFor >= m_deadPathLimit) {
        connectionLost(QStringLiteral("nothing received from the other side for ")
                       + QString::number(m_quietFor.count())
                       + QStringLiteral(" ms, neither media nor control reports"));
    }
}

// ---- toggles

void VoiceCallService::toggleMute()
{
    if (!m_localStream) {
        callLog(QStringLiteral("VoiceCallService: toggleMute() - no local stream"),
                LogLevel::warning);
        return;
    }
    m_isMuted = !m_isMuted;
    callLog(QStringLiteral("VoiceCallService: Microphone muted: ") + flagText(m_isMuted));
    for (const auto &track : m_localStream->audioTracks())
        track->setEnabled(!m_isMuted);
}

void VoiceCallService::toggleSpeaker()
{
    m_isSpeakerOn = !m_isSpeakerOn;
    applyAudioRoute();
}

void VoiceCallService::toggleCamera()
{
    const auto tracks =
        m_localStream ? m_localStream->videoTracks() : QList<std::shared_ptr<MediaStreamTrack>>();
    if (tracks.isEmpty()) {
        callLog(QStringLiteral("VoiceCallService: toggleCamera() - no local video track"),
                LogLevel::warning);
        return;
    }
    m_isCameraOff = !m_isCameraOff;
    callLog(QStringLiteral("VoiceCallService: Camera off: ") + flagText(m_isCameraOff));
    for (const auto &track : tracks)
        track->setEnabled(!m_isCameraOff);
}

QCoro::Task<> VoiceCallService::switchCamera()
{
    const auto tracks =
        m_localStream ? m_localStream->videoTracks() : QList<std::shared_ptr<MediaStreamTrack>>();
    if (tracks.isEmpty()) {
        callLog(QStringLiteral("VoiceCallService: switchCamera() - no local video track"),
                LogLevel::warning);
        co_return;
    }
    QString error;
    try {
        const std::shared_ptr<WebRtcEngine> engine =
            PlatformRegistry::instance().get<WebRtcEngine>();
        co_await engine->switchCamera(tracks.first(),
                                      AppSettings::instance().callEngineOverrides());
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    if (error.isEmpty()) {
        callLog(QStringLiteral("VoiceCallService: 🔄 Camera switched"));
    } else {
        callLog(QStringLiteral("VoiceCallService: switchCamera failed: ") + error,
                LogLevel::warning);
    }
}
