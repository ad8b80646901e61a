/*
 * Holds the single call engine of the process and covers its timers, tones, release and toggles.
 * setCallState stores the new state, adjusts the ring-back tone and then tells the listeners.
 * cleanup takes a call apart, raises m_generation and ends in idle; a coroutine carries the
 * generation it started with, and checkGeneration throws once the two differ. Tone failures are
 * caught and logged, so they never stop a state change.
 */
#include "services/calls/voice_call_service.h"

#include "services/calls/call_sdp.h"
#include "services/calls/relay_servers.h"
#include "services/calls/voice_call_log.h"
#include "services/core/app_settings.h"
#include "services/platform/audio_player.h"
#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"
#include "services/platform/peer_connection.h"
#include "services/platform/platform_registry.h"
#include "services/platform/short_sound_player.h"
#include "services/platform/webrtc_engine.h"
#include "utils/app_timer.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/service_holder.h"

#include <QFile>

#include <stdexcept>

// The engine's life, its state and tones, its release and the member's toggles. Starting and
// accepting a call live in voice_call_service_setup.cpp, the other side's signalling in
// voice_call_service_signalling.cpp, the connection's events and watches in
// voice_call_service_watches.cpp.

namespace {

// Reads the whole sound from the application's resources. A missing file throws; both tone methods
// catch that and log it.
QByteArray soundFile(const char *name)
{
    QFile file(QStringLiteral(":/assets/sounds/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("sound file assets/sounds/" + std::string(name) + " is missing");
    return file.readAll();
}

} // namespace

VoiceCallService &VoiceCallService::instance()
{
    // Never destroyed: it outlives every page, and its timers must not outlive the event loop.
    static VoiceCallService *service = new VoiceCallService;
    // The static initialiser runs the registration once, however often instance() is called.
    static const bool held =
        ServiceHolder::enter(QStringLiteral("VoiceCallService"),
                             {QStringLiteral("LoggerService"), QStringLiteral("PlatformFactory")},
                             &VoiceCallService::resetForTests);
    Q_UNUSED(held);
    return *service;
}

VoiceCallService::VoiceCallService()
{
    makeTimers();
}

// Runs from the constructor, where the pointers are still null and delete does nothing, and again
// from resetForTests, where deleting the old timers also drops their connections.
void VoiceCallService::makeTimers()
{
    delete m_statsTimer;
    delete m_connectTimer;
    delete m_relayTimer;
    m_statsTimer = AppTimer::create(this);
    // The generation is read at each tick, not when the timer is made, so a reading belongs to the
    // call that is current at that moment.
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
        // A relay candidate that came in while the timer ran makes this a no-op.
        if (!m_relayCandidateSeen)
            connectionLost(QStringLiteral("ICE gathering completed without a relay candidate"));
    });
}

void VoiceCallService::resetForTests()
{
    // cleanup comes first because it still needs the old timers and players: it stops the timers,
    // and its change to idle stops the ring-back tone.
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
    // The relay cache lives outside this object, so cleanup does not touch it.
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

// Meant to be called after a wait, with the generation taken before it. A call that ended and was
// followed by a new one is caught too, since the number only goes up.
void VoiceCallService::checkGeneration(quint64 generation) const
{
    if (generation != m_generation)
        throw Abandoned{};
}

// ---- state and tones

void VoiceCallService::setCallState(CallState state)
{
    // Logged first, while the old state is still at hand.
    callLog(QStringLiteral("VoiceCallService: STATE CHANGE: ") + callStateName(m_callState)
            + QStringLiteral(" → ") + callStateName(state)
            + QStringLiteral(" (notifying listeners)"));
    // Stored before the signal, so a directly connected slot that asks callState() gets the new
    // state.
    m_callState = state;
    updateRingSound(state);
    Q_EMIT callStateChanged(state);
}

void VoiceCallService::updateRingSound(CallState state)
{
    // The desktop has no system ringtone: ringing only stops the ring-back tone.
    try {
        // Any state other than calling silences the tone, idle at release included.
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
        // Setting the calling state again lets a tone that is already playing run on instead of
        // starting it anew. The player is made on first need and kept for later calls.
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
        // The player is reused, so a tone left from an earlier rejection is ended before the next
        // one starts.
        m_rejectedTonePlayer->stop();
        detach(reportToneFailure(m_rejectedTonePlayer->play(soundFile("rejected.wav"), false),
                                 failure),
               "CALL");
    } catch (...) {
        callLog(failure + exceptionText(std::current_exception()), LogLevel::warning);
    }
}

// Both arguments are taken by value, so the detached coroutine owns them after the caller has
// returned.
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

// ---- release

void VoiceCallService::cleanup()
{
    callLog(QStringLiteral("VoiceCallService: _cleanup() - releasing WebRTC resources"));
    // The timers stop first, so none of them can report a loss for a call that is already
    // released.
    stopStatsLogging();
    m_connectTimer->stop();
    m_relayTimer->stop();
    // Every step still waiting for this call gives up when it resumes.
    ++m_generation;
    // The member is emptied before the stream is disposed of, so code that runs meanwhile finds no
    // half-released stream. The same pattern is used for the remote stream and the connection.
    if (const std::shared_ptr<MediaStream> stream = std::exchange(m_localStream, nullptr)) {
        // Only the local tracks are stopped one by one; the remote stream is just disposed of.
        for (const auto &track : stream->tracks())
            track->stop();
        stream->dispose();
    }
    if (const std::shared_ptr<MediaStream> stream = std::exchange(m_remoteStream, nullptr))
        stream->dispose();
    // Sent even when there was no remote stream, so listeners must accept a repeated nullptr.
    Q_EMIT remoteStreamChanged(nullptr);
    if (const std::shared_ptr<PeerConnection> connection =
            std::exchange(m_peerConnection, nullptr)) {
        // Cut off before close(), so that events caused by the closing do not come back here as a
        // lost connection.
        disconnect(connection.get(), nullptr, this, nullptr);
        connection->close();
    }
    // Candidates queued for this call must not reach the connection of the next one.
    m_pendingCandidates.clear();
    m_remoteDescriptionSet = false;
    m_isMuted = false;
    m_isSpeakerOn = false;
    m_isVideoCall = false;
    m_isCameraOff = false;
    m_conversationId.reset();
    m_relayCandidateSeen = false;
    // The next call's dead-path watch starts without an old count or quiet time.
    m_lastReceived.reset();
    m_quietFor = std::chrono::milliseconds(0);
    // Comes last, so listeners to the change to idle find the streams, flags and conversation
    // already cleared. It is sent even if the engine was idle before.
    setCallState(CallState::idle);
    callLog(QStringLiteral("VoiceCallService: Cleanup completed, state reset to idle"),
            LogLevel::debug);
}

// ---- toggles

void VoiceCallService::toggleMute()
{
    // Without a stream the flag stays as it was, so it never claims a mute that reached no track.
    if (!m_localStream) {
        callLog(QStringLiteral("VoiceCallService: toggleMute() - no local stream"),
                LogLevel::warning);
        return;
    }
    // The flag flips first and the tracks get its opposite: muted means disabled. They are not
    // stopped, so the next toggle can turn them on again.
    m_isMuted = !m_isMuted;
    callLog(QStringLiteral("VoiceCallService: Microphone muted: ") + flagText(m_isMuted));
    for (const auto &track : m_localStream->audioTracks())
        track->setEnabled(!m_isMuted);
}

void VoiceCallService::toggleSpeaker()
{
    // Needs no stream, unlike the other toggles: the choice is stored and handed to the audio
    // route.
    m_isSpeakerOn = !m_isSpeakerOn;
    applyAudioRoute();
}

void VoiceCallService::toggleCamera()
{
    // A missing stream and a stream without video both give an empty list and so take the same way
    // out.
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
    // The list lives in the coroutine's frame and shares ownership of the tracks, so the track
    // outlasts the wait even if cleanup drops the stream meanwhile.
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
        // Only the first video track is switched. After the wait only local values are used for
        // the log line, so the generation is not checked.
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
