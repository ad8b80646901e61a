/*
 * Turns the peer connection's events into call state and watches for connections that fail
 * silently. attachHandlers() ties each event to the generation of its call, so late events are
 * dropped. A connected state, or a remote stream arriving early, moves the call to inCall;
 * disconnected and failed send call_end and clean up. Local candidates go out through m_signaling
 * and show whether a relay was found. The statistics timer's readings pass through logStats() to
 * watchDeadPath(), which reports a silent path through connectionLost(), so it ends the same way
 * as a failure reported by the engine.
 */
#include "services/calls/voice_call_service.h"

#include "services/calls/call_stats.h"
#include "services/calls/voice_call_log.h"
#include "services/core/logger_service.h"
#include "services/platform/media_stream.h"
#include "services/platform/media_stream_track.h"
#include "services/platform/peer_connection.h"
#include "utils/app_timer.h"
#include "utils/exception_text.h"

// The connection's events, the candidates gathered here, and the watches that catch what the
// ICE library never reports: no relay candidate, no connection in time, a dead path.

namespace {

const QString statsTag = QStringLiteral("ICESTAT");

// Looks for the type field of a candidate line: "... typ relay raddr ..." matches, while "... typ
// host" and "... typ srflx ..." do not.
bool isRelayCandidate(const QString &candidate)
{
    return candidate.contains(QLatin1String(" typ relay"));
}

} // namespace

// ---- the connection's events

void VoiceCallService::attachHandlers(PeerConnection *connection, quint64 generation)
{
    // Events of a connection that belongs to an ended call change nothing.
    auto current = [this, generation] { return generation == m_generation; };
    // The service is the context object of these connections, so Qt removes them when it is
    // destroyed and no handler runs on a dead object.
    connect(connection, &PeerConnection::connectionStateChanged, this,
            [this, current](PeerConnectionState state) {
                if (current())
                    onConnectionState(state);
            });
    connect(connection, &PeerConnection::track, this, [this, current](const TrackEvent &event) {
        if (current())
            onTrack(event);
    });
    // The ICE state is logged and passed on to listeners, but does not change the call state; that
    // follows the overall connection state above.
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
        // The connection is up, so the limit for connecting no longer applies. The timer is
        // stopped before the state changes.
        m_connectTimer->stop();
        setCallState(CallState::inCall);
        applyAudioRoute();
        return;
    // Both states end the call at once; there is no waiting for a disconnected path to recover.
    // They differ only in the wording and level of the log lines.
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
        // Sent before cleanup(), while the conversation is still known. Without one there is
        // nobody to tell, and only the cleanup follows.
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
    // Every case above returns, so this line is reached only by a value that has no case of its
    // own.
    callLog(QStringLiteral("VoiceCallService: Connection state: UNKNOWN (")
                + peerConnectionStateName(state) + QLatin1Char(')'),
            LogLevel::warning);
}

void VoiceCallService::onTrack(const TrackEvent &event)
{
    // The event may come without a track, so each use of it is guarded: the log then shows "null"
    // and false values.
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
    // Only the first stream of the event is used. The event comes once per track, so a call with
    // audio and video can announce the same stream twice.
    m_remoteStream = event.streams.first();
    Q_EMIT remoteStreamChanged(m_remoteStream);
    // The call counts as running as soon as the other side's stream is there, without waiting for
    // the connected state. The connect timer is not stopped here; onConnectionState() does that
    // when the connection is really up.
    if (m_callState == CallState::connecting || m_callState == CallState::calling) {
        callLog(QStringLiteral("VoiceCallService: ★★★ WORKAROUND: Remote stream received → "
                               "assuming connection established!"));
        setCallState(CallState::inCall);
        applyAudioRoute();
    }
}

void VoiceCallService::onLocalCandidate(const IceCandidate &candidate)
{
    // An empty candidate marks the end of gathering. It is not sent to the other side and says
    // nothing about relays.
    if (candidate.candidate.isEmpty()) {
        callLog(QStringLiteral("VoiceCallService: ICE gathering finished (end-of-candidates)"),
                LogLevel::debug);
        return;
    }
    // Stopping the timer covers the relay candidate that arrives after gathering was reported
    // complete: onGatheringState() has started the grace period by then, and this ends it.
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

// Feeds a failed state into onConnectionState(), so a loss found by a watch is logged, sent as
// call_end and cleaned up just like one the engine reports. Without a call or a connection there
// is nothing to lose and it returns.
void VoiceCallService::connectionLost(const QString &reason)
{
    if (m_callState == CallState::idle || !m_peerConnection)
        return;
    callLog(QStringLiteral("VoiceCallService: ❌ Connection failed: ") + reason, LogLevel::error);
    onConnectionState(PeerConnectionState::failed);
}

// Called when a side has both descriptions: by acceptCall() after setting its answer and by
// handleCallAnswer() after applying the remote one.
void VoiceCallService::startConnectWatch()
{
    m_connectTimer->start(m_connectLimit);
}

// ---- statistics

void VoiceCallService::startStatsLogging()
{
    // Must be reset for each connection. logStats() leaves the flag set when its call ends during
    // a read, and a flag left over from the last call would make every later tick return early.
    m_statsReading = false;
    // Byte counts start again with a new connection. Compared with the larger count of an earlier
    // one, a healthy path would look quiet.
    m_lastReceived.reset();
    m_quietFor = std::chrono::milliseconds(0);
    m_statsTimer->start(m_statsInterval);
}

// Stops further ticks but not a read already under way; the generation check in logStats()
// discards the result of that one.
void VoiceCallService::stopStatsLogging()
{
    m_statsTimer->stop();
}

QCoro::Task<> VoiceCallService::logStats(quint64 generation)
{
    // A read still under way is never overlapped: that tick is skipped.
    if (!m_peerConnection || m_statsReading || generation != m_generation)
        co_return;
    // Set before the await, so a tick that fires during a slow read sees it and returns.
    m_statsReading = true;
    const std::shared_ptr<PeerConnection> connection = m_peerConnection;
    QList<StatsReport> reports;
    QString error;
    try {
        reports = co_await connection->getStats();
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    // Returns without clearing m_statsReading, because by now the flag may belong to a read of the
    // next call.
    if (generation != m_generation)
        co_return;
    // Cleared for a failed read as well as a good one, or a single error would end the statistics
    // for the rest of the call.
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
    // Before the call is running, silence is normal. The count is still kept as a baseline, so
    // quiet time begins to add up only once the state is inCall.
    if (m_callState != CallState::inCall) {
        m_quietFor = std::chrono::milliseconds(0);
        m_lastReceived = received;
        return;
    }
    // An engine that counts nothing tells nothing either way.
    if (!received)
        return;
    // The first count, or any growth, is a sign of life. An equal or smaller count falls through
    // as quiet and keeps the old baseline.
    if (!m_lastReceived || *received > *m_lastReceived) {
        m_lastReceived = received;
        m_quietFor = std::chrono::milliseconds(0);
        return;
    }
    // Adds the timer interval, not measured time, so ticks that were skipped or failed add
    // nothing. With an interval of 5 s and a limit of 15 s, say, the third unchanged reading in a
    // row reaches 15000 ms and ends the call; one grown count in between starts again from 0.
    m_quietFor += m_statsInterval;
    if (m_quietFor >= m_deadPathLimit) {
        connectionLost(QStringLiteral("nothing received from the other side for ")
                       + QString::number(m_quietFor.count())
                       + QStringLiteral(" ms, neither media nor control reports"));
    }
}
