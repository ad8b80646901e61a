#include "services/calls/call_coordinator.h"

#include "services/calls/voice_call_service.h"
#include "services/chat/call_answer_event.h"
#include "services/chat/call_ended_event.h"
#include "services/chat/call_offer_event.h"
#include "services/chat/call_rejected_event.h"
#include "services/chat/chat_service.h"
#include "services/chat/ice_candidate_event.h"
#include "services/core/logger_service.h"
#include "services/platform/camera_permission.h"
#include "services/platform/platform_registry.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"

#include <QPointer>

namespace {

const QString coordinatorTag = QStringLiteral("CALL");

void coordinatorLog(const QString &message, LogLevel level = LogLevel::info)
{
    LoggerService::instance().log(message, level, coordinatorTag);
}

} // namespace

CallCoordinator::CallCoordinator(ChatService &chat, VoiceCallService &engine,
                                 CallSignaling &signaling, QObject *parent)
    : QObject(parent)
    , m_chat(chat)
    , m_engine(engine)
    , m_out(signaling)
{
    QObject::connect(&chat, &ChatService::callOfferStream, this, &CallCoordinator::onOffer);
    QObject::connect(&chat, &ChatService::callAnswerStream, this, &CallCoordinator::onAnswer);
    QObject::connect(&chat, &ChatService::iceCandidateStream, this, &CallCoordinator::onCandidate);
    QObject::connect(&chat, &ChatService::callRejectedStream, this, &CallCoordinator::onRejected);
    QObject::connect(&chat, &ChatService::callEndedStream, this, &CallCoordinator::onEnded);
    QObject::connect(&chat, &ChatService::callBusyStream, this, &CallCoordinator::onBusy);
    QObject::connect(&engine, &VoiceCallService::callStateChanged, this,
                     &CallCoordinator::onEngineState);
    QObject::connect(&engine, &VoiceCallService::iceConnectionStateChanged, this,
                     &CallCoordinator::iceConnectionStateChanged);
    engine.setSignaling(this);
}

CallCoordinator::~CallCoordinator()
{
    shutDown();
}

void CallCoordinator::shutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_invite.reset();
    QObject::disconnect(&m_chat, nullptr, this, nullptr);
    // A newer coordinator drives the engine now: its call is not this one's to end.
    const bool driving = m_engine.signaling() == this;
    // No call keeps the microphone once nobody signed in can see it; its end still goes out,
    // and the pages still see the call end.
    if (driving && m_engine.callState() != CallState::idle)
        m_engine.endCall();
    QObject::disconnect(&m_engine, nullptr, this, nullptr);
    if (driving)
        m_engine.setSignaling(nullptr);
}

CallState CallCoordinator::callState() const
{
    return m_engine.callState();
}

bool CallCoordinator::isMuted() const
{
    return m_engine.isMuted();
}

bool CallCoordinator::isSpeakerOn() const
{
    return m_engine.isSpeakerOn();
}

bool CallCoordinator::isVideoCall() const
{
    return m_engine.isVideoCall();
}

std::optional<qint64> CallCoordinator::conversationId() const
{
    return m_engine.conversationId();
}

bool CallCoordinator::engineOwns(qint64 conversationId) const
{
    return m_engine.callState() != CallState::idle && m_engine.conversationId() == conversationId;
}

void CallCoordinator::markCancelled(qint64 conversationId)
{
    if (m_starting && *m_starting == conversationId)
        m_startCancelled = true;
    if (m_accepting && m_invite && m_invite->conversationId == conversationId)
        m_acceptCancelled = true;
}

// ---- incoming calls

void CallCoordinator::onOffer(const CallOfferEvent &offer)
{
    coordinatorLog(QStringLiteral("MitgliedDash: Incoming call from %1 (conv: %2)")
                       .arg(offer.callerName)
                       .arg(offer.conversationId));
    const bool wasIdle = m_engine.callState() == CallState::idle;
    // Idle: the engine rings. Busy: it answers "busy" for this offer itself.
    m_engine.handleIncomingCall(offer.conversationId, offer.callerName);
    coordinatorLog(QStringLiteral("MitgliedDash: VoiceCallService.handleIncomingCall() called - "
                                  "state should be RINGING now"));
    if (!wasIdle || m_engine.callState() != CallState::ringing
        || m_engine.conversationId() != offer.conversationId)
        return;
    m_invite = CallInvite::fromOffer(offer);
    m_accepting = false;
    m_acceptCancelled = false;
    Q_EMIT incomingCall(*m_invite);
}

void CallCoordinator::acceptIncoming()
{
    // A second tap while the first accept negotiates changes nothing.
    if (m_shutDown || !m_invite || m_accepting)
        return;
    const CallInvite invite = *m_invite;
    coordinatorLog(QStringLiteral("MitgliedDash: Accepting call from %1 (conv: %2, sdpType: %3, "
                                  "sdp length: %4)")
                       .arg(invite.callerName)
                       .arg(invite.conversationId)
                       .arg(invite.sdpType)
                       .arg(invite.sdp.size()));
    m_accepting = true;
    m_acceptCancelled = false;
    detach(runAccept(invite), "CALL");
}

QCoro::Task<> CallCoordinator::runAccept(CallInvite invite)
{
    QPointer<CallCoordinator> self(this);
    VoiceCallService &engine = m_engine;
    bool accepted = false;
    QString error;
    try {
        accepted = co_await engine.acceptCall(invite.sdp, invite.sdpType);
    } catch (...) {
        error = exceptionText(std::current_exception());
    }
    // The session went meanwhile: it ended the call on its way out.
    if (!self || m_shutDown)
        co_return;
    m_accepting = false;
    const bool cancelled = std::exchange(m_acceptCancelled, false);
    if (m_invite && m_invite->conversationId == invite.conversationId)
        m_invite.reset();
    if (accepted) {
        Q_EMIT incomingCallAccepted(invite, engine.isVideoCall());
        co_return;
    }
    if (cancelled) {
        // Refused by the member or ended by the caller while it negotiated: nothing failed.
        coordinatorLog(QStringLiteral("MitgliedDash: acceptCall() abandoned for %1 (conv: %2)")
                           .arg(invite.callerName)
                           .arg(invite.conversationId));
        co_return;
    }
    if (!error.isEmpty()) {
        coordinatorLog(QStringLiteral("MitgliedDash: acceptCall() error for %1 (conv: %2): ")
                               .arg(invite.callerName)
                               .arg(invite.conversationId)
                           + error,
                       LogLevel::error);
    } else {
        coordinatorLog(QStringLiteral("MitgliedDash: acceptCall() refused by VoiceCallService for "
                                      "%1 (conv: %2)")
                           .arg(invite.callerName)
                           .arg(invite.conversationId),
                       LogLevel::error);
    }
    CallFailure failure;
    failure.conversationId = invite.conversationId;
    failure.stage = CallFailure::Stage::accept;
    failure.reason = engine.lastStartFailure();
    Q_EMIT callFailed(failure);
}

void CallCoordinator::rejectIncoming()
{
    coordinatorLog(QStringLiteral("MitgliedDash: Call rejected"));
    if (!m_invite)
        return;
    const CallInvite invite = *m_invite;
    m_invite.reset();
    // Only the call that still rings, or whose accept still negotiates, is refused: a newer
    // call is never ended from here.
    const CallState state = m_engine.callState();
    if ((state != CallState::ringing && state != CallState::connecting)
        || m_engine.conversationId() != invite.conversationId)
        return;
    if (m_accepting)
        m_acceptCancelled = true;
    m_out.sendCallReject(invite.conversationId, QStringLiteral("rejected"));
    m_engine.handleCallEnded();
}

// ---- outgoing calls

void CallCoordinator::startCall(qint64 conversationId, bool video)
{
    if (m_shutDown)
        return;
    if (m_starting || m_engine.callState() != CallState::idle) {
        coordinatorLog(QStringLiteral("CallCoordinator: start for conversation %1 refused - a "
                                      "call exists (%2)")
                           .arg(conversationId)
                           .arg(callStateName(m_engine.callState())),
                       LogLevel::warning);
        return;
    }
    m_starting = conversationId;
    m_startCancelled = false;
    detach(runStart(conversationId, video), "CALL");
}

QCoro::Task<> CallCoordinator::runStart(qint64 conversationId, bool video)
{
    QPointer<CallCoordinator> self(this);
    VoiceCallService &engine = m_engine;
    if (video) {
        // The answer is not looked at: a refused camera shows when the call captures it, and
        // the engine then goes on with sound only. A request that fails ends the attempt.
        bool asked = false;
        QString failure;
        try {
            const std::shared_ptr<CameraPermission> permission =
                PlatformRegistry::instance().get<CameraPermission>();
            const bool granted = co_await permission->request();
            coordinatorLog(QStringLiteral("CallCoordinator: camera permission granted: ")
                               + (granted ? QStringLiteral("true") : QStringLiteral("false")),
                           LogLevel::debug);
            asked = true;
        } catch (...) {
            failure = exceptionText(std::current_exception());
        }
        if (!self || m_shutDown)
            co_return;
        if (!failure.isEmpty()) {
            coordinatorLog(QStringLiteral("CallCoordinator: camera permission request failed: ")
                               + failure,
                           LogLevel::warning);
        }
        // Cancelled meanwhile, or an offer rang first: the start is given up.
        if (!asked || m_startCancelled || engine.callState() != CallState::idle) {
            m_starting.reset();
            m_startCancelled = false;
            Q_EMIT callStartAbandoned(conversationId);
            co_return;
        }
    }
    const bool started = co_await engine.startCall(conversationId, video);
    if (!self || m_shutDown)
        co_return;
    m_starting.reset();
    const bool cancelled = std::exchange(m_startCancelled, false);
    if (started) {
        Q_EMIT callStarted(conversationId, video);
        co_return;
    }
    if (cancelled) {
        Q_EMIT callStartAbandoned(conversationId);
        co_return;
    }
    CallFailure failure;
    failure.conversationId = conversationId;
    failure.stage = CallFailure::Stage::start;
    failure.reason = engine.lastStartFailure();
    Q_EMIT callFailed(failure);
}

void CallCoordinator::endCall()
{
    // The engine is another session's (or nobody's) once this one is over.
    if (m_shutDown)
        return;
    if (const std::optional<qint64> conversation = m_engine.conversationId())
        markCancelled(*conversation);
    else if (m_starting)
        m_startCancelled = true;
    m_engine.endCall();
}

void CallCoordinator::toggleMute()
{
    if (!m_shutDown)
        m_engine.toggleMute();
}

void CallCoordinator::toggleSpeaker()
{
    if (!m_shutDown)
        m_engine.toggleSpeaker();
}

// ---- the socket's follow-up frames

void CallCoordinator::onAnswer(const CallAnswerEvent &event)
{
    if (!engineOwns(event.conversationId)) {
        Q_EMIT callAnswered(event.conversationId, event.answererName, event.sdpType);
        return;
    }
    detach(runAnswer(event), "CALL");
}

QCoro::Task<> CallCoordinator::runAnswer(CallAnswerEvent event)
{
    QPointer<CallCoordinator> self(this);
    co_await m_engine.handleCallAnswer(event.sdp, event.sdpType);
    if (self && !m_shutDown)
        Q_EMIT callAnswered(event.conversationId, event.answererName, event.sdpType);
}

void CallCoordinator::onCandidate(const IceCandidateEvent &event)
{
    if (engineOwns(event.conversationId)) {
        detach(m_engine.handleIceCandidate(event.candidate, event.sdpMid, event.sdpMLineIndex),
               "CALL");
    }
    Q_EMIT iceCandidateReceived(event.conversationId);
}

void CallCoordinator::onRejected(const CallRejectedEvent &event)
{
    if (engineOwns(event.conversationId)) {
        // Only a call that still rings at the other end is refused there.
        if (m_engine.callState() == CallState::calling)
            markCancelled(event.conversationId);
        m_engine.handleCallRejected(event.reason);
    } else if (m_starting && *m_starting == event.conversationId) {
        m_startCancelled = true;
    }
    Q_EMIT callRejected(event.conversationId, event.reason);
}

void CallCoordinator::onEnded(const CallEndedEvent &event)
{
    const bool owns = engineOwns(event.conversationId);
    const CallState before = owns ? m_engine.callState() : CallState::idle;
    if (owns) {
        markCancelled(event.conversationId);
        m_engine.handleCallEnded();
    } else if (m_starting && *m_starting == event.conversationId) {
        m_startCancelled = true;
    }
    Q_EMIT callEnded(event.conversationId, before);
}

void CallCoordinator::onBusy(qint64 conversationId)
{
    if (engineOwns(conversationId)) {
        markCancelled(conversationId);
        m_engine.handleCallEnded();
    } else if (m_starting && *m_starting == conversationId) {
        // Still asking for the camera: the start gives up before the engine is involved.
        m_startCancelled = true;
    }
    Q_EMIT callBusy(conversationId);
}

void CallCoordinator::onEngineState(CallState state)
{
    // The caller gave up before the member answered: nothing is left to accept or refuse.
    if (state == CallState::idle && !m_accepting)
        m_invite.reset();
    Q_EMIT callStateChanged(state);
}

// ---- the engine's signalling

void CallCoordinator::logSignaling(const char *type, qint64 conversationId) const
{
    coordinatorLog(QStringLiteral("VoiceCall: Sending signaling message: ")
                   + QString::fromLatin1(type) + QStringLiteral(" for conversation ")
                   + QString::number(conversationId));
}

void CallCoordinator::sendCallOffer(qint64 conversationId, const QString &sdp,
                                    const QString &sdpType)
{
    logSignaling("call_offer", conversationId);
    m_out.sendCallOffer(conversationId, sdp, sdpType);
}

void CallCoordinator::sendCallAnswer(qint64 conversationId, const QString &sdp,
                                     const QString &sdpType)
{
    logSignaling("call_answer", conversationId);
    m_out.sendCallAnswer(conversationId, sdp, sdpType);
}

void CallCoordinator::sendIceCandidate(qint64 conversationId, const QString &candidate,
                                       const QString &sdpMid, int sdpMLineIndex)
{
    logSignaling("ice_candidate", conversationId);
    m_out.sendIceCandidate(conversationId, candidate, sdpMid, sdpMLineIndex);
}

void CallCoordinator::sendCallReject(qint64 conversationId, const QString &reason)
{
    logSignaling("call_reject", conversationId);
    m_out.sendCallReject(conversationId, reason);
}

void CallCoordinator::sendCallEnd(qint64 conversationId)
{
    logSignaling("call_end", conversationId);
    m_out.sendCallEnd(conversationId);
}
