/*
 * Handles what the other side sends during a call, and the local hang-up. An incoming call moves
 * the state from idle to ringing; an answer completes the caller's offer; remote candidates go to
 * the peer connection or wait in m_pendingCandidates. The connection takes candidates only after
 * m_remoteDescriptionSet is true, so the answer and accept paths set that flag first and then call
 * processQueuedCandidates(). Rejection, remote end and hang-up all finish in cleanup(), but only
 * endCall() tells the other side.
 */
#include "services/calls/voice_call_service.h"

#include "services/calls/voice_call_log.h"
#include "services/platform/peer_connection.h"
#include "utils/exception_text.h"
#include "utils/stack_trace.h"

// The other side's signalling: an incoming offer, the answer to ours, its candidates, its
// refusal and its end; and the member's hang-up.

namespace {

// The calling code's stack, for the log line of a hang-up: which path ended the call.
QString hangUpStack()
{
    const QStringList frames = StackTrace::capture(1).lines();
    QStringList lines;
    // Numbers the frames from 0, one per line: frames "a" and "b" become "#0 a" and "#1 b".
    for (qsizetype i = 0; i < frames.size(); ++i)
        lines << QStringLiteral("#") + QString::number(i) + QLatin1Char(' ') + frames.at(i);
    return lines.isEmpty() ? QStringLiteral("<unavailable>") : lines.join(QLatin1Char('\n'));
}

} // namespace

// ---- incoming calls

void VoiceCallService::handleIncomingCall(qint64 conversationId, const QString &callerName)
{
    callLog(QStringLiteral("VoiceCallService: handleIncomingCall() - from: ") + callerName
            + QStringLiteral(" (conv: ") + QString::number(conversationId)
            + QStringLiteral("), current state: ") + callStateName(m_callState));
    // Only an idle service takes the call. No media or connection is created yet; that waits for
    // acceptCall(), which relies on the ringing state and the conversation stored here.
    if (m_callState == CallState::idle) {
        m_conversationId = conversationId;
        setCallState(CallState::ringing);
        return;
    }
    callLog(QStringLiteral("VoiceCallService: Already in call (") + callStateName(m_callState)
                + QStringLiteral("), auto-rejecting with busy"),
            LogLevel::warning);
    // The busy reply goes to the conversation of the new caller, not to m_conversationId, so the
    // call in progress is left as it is.
    if (m_signaling)
        m_signaling->sendCallReject(conversationId, QStringLiteral("busy"));
}
// ---- signalling from the other side

QCoro::Task<> VoiceCallService::handleCallAnswer(QString sdp, QString sdpType)
{
    callLog(QStringLiteral("VoiceCallService: handleCallAnswer() - current state: ")
            + callStateName(m_callState) + QStringLiteral(", sdpType: ") + sdpType);
    // An answer makes sense only for an offer of ours. The state is already "calling" while the
    // media is still being opened, so the connection is checked as well.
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
        // Set before the queue is processed, so that candidates arriving during the awaits below
        // go straight to the connection.
        m_remoteDescriptionSet = true;
        callLog(QStringLiteral("VoiceCallService: Remote description (answer) set successfully"));
        logSdpSummary(QStringLiteral("caller-remote-answer"), sdp);
        // Started ahead of the queued candidates, so the time spent adding them counts towards the
        // limit for connecting.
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
    // The error belongs to a call that is already over. Going on to endCall() could hang up the
    // one that followed it.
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
    // Three cases: without a connection, for example while the call is ringing, the candidate is
    // queued; with a remote description it is added at once and the function returns; with a
    // connection but no description it is queued too.
    if (!m_peerConnection) {
        callLog(QStringLiteral("VoiceCallService: ⚠️ handleIceCandidate() - NO PEER CONNECTION "
                               "YET! Queuing candidate..."),
                LogLevel::warning);
    } else if (m_remoteDescriptionSet) {
        const std::shared_ptr<PeerConnection> connection = m_peerConnection;
        QString error;
        try {
            // A candidate that cannot be added is only logged, since the call may still connect
            // through another one. Nothing after this await reads or changes the call's state, so
            // no generation check follows.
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

// Call this only after m_remoteDescriptionSet has become true. It returns quietly if the call ends
// midway, so both callers check the generation afterwards.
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
    // Works on the list taken out above, which later arrivals do not change. One bad candidate is
    // logged and the rest are still tried.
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
    // A rejection counts only while our own call is waiting for an answer. One that comes late,
    // when the call is connected or over, must not end anything.
    if (m_callState != CallState::calling) {
        callLog(QStringLiteral("VoiceCallService: handleCallRejected() - not in calling state, "
                               "ignoring"),
                LogLevel::debug);
        return;
    }
    playRejectedTone();
    cleanup();
}

// The other side has ended the call already, so no call_end is sent back. The state is not checked
// first, and cleanup() runs even when idle.
void VoiceCallService::handleCallEnded()
{
    callLog(QStringLiteral("VoiceCallService: handleCallEnded() - cleaning up"));
    cleanup();
}

// Used for more than the hang-up button: failed runs of startCall(), acceptCall() and
// handleCallAnswer() end here as well, which is why the stack is logged.
void VoiceCallService::endCall()
{
    callLog(QStringLiteral("🛑🛑🛑 endCall() CALLED - current state: ")
            + callStateName(m_callState) + QStringLiteral("\n🛑 Call was in conversation: ")
            + (m_conversationId ? QString::number(*m_conversationId) : QStringLiteral("null"))
            + QStringLiteral("\n🛑 Stack trace:\n") + hangUpStack());
    // A second call after the first has cleaned up stops here, so the other side does not get
    // another call_end.
    if (m_callState == CallState::idle) {
        callLog(QStringLiteral("VoiceCallService: endCall() - already idle, nothing to do"),
                LogLevel::debug);
        return;
    }
    // The id is read and call_end is sent while the call's state still stands; cleanup() has to
    // come last. Without a stored conversation the id is 0.
    const qint64 id = m_conversationId.value_or(0);
    callLog(QStringLiteral("VoiceCallService: 📤 Sending call_end via signaling to conversation ")
            + QString::number(id));
    if (m_signaling)
        m_signaling->sendCallEnd(id);
    callLog(QStringLiteral("VoiceCallService: 🧹 Starting cleanup..."));
    cleanup();
    callLog(QStringLiteral("VoiceCallService: ✅ endCall() complete"));
}
