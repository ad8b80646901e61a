/*
 * Shows a support call inside the chat: a calling bar, an in-call bar or nothing, as the
 * coordinator's state says. Clicks go to the CallCoordinator, and its signals come back to
 * handlers that adjust the two timers, send notices and bring the bars up to date through
 * refresh(). Events that carry a conversation are matched by ours(), so setConversation() has to
 * come before a call can start here or its events count. The ring timer limits an unanswered call,
 * and the clock counts the seconds of a running one.
 */
#include "widgets/chat/live_chat_call_panel.h"

#include "l10n/app_localizations.h"
#include "services/calls/call_coordinator.h"
#include "services/core/logger_service.h"
#include "utils/app_timer.h"
#include "widgets/calls/call_start_failure_text.h"
#include "widgets/calls/calling_overlay.h"
#include "widgets/calls/in_call_overlay.h"
#include "widgets/calls/video_call_opening.h"
#include "widgets/kit/still_shown.h"

#include <QVBoxLayout>

namespace {

// Unscoped, so the values pass as the plain int that log() takes.
enum CallPanelLevel { panelDebug, panelInfo, panelWarning, panelError };

QString panelNumber(std::optional<qint64> number)
{
    return number ? QString::number(*number) : QStringLiteral("null");
}

} // namespace

LiveChatCallPanel::LiveChatCallPanel(CallCoordinator &calls, QWidget *parent)
    : QWidget(parent)
    , m_calls(calls)
{
    setObjectName(QStringLiteral("callOverlaySlot"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_callingOverlay = new CallingOverlay(QStringLiteral("Support"), this);
    m_inCallOverlay = new InCallOverlay(this);
    m_callingOverlay->hide();
    m_inCallOverlay->hide();
    layout->addWidget(m_callingOverlay);
    layout->addWidget(m_inCallOverlay);
    connect(m_callingOverlay, &CallingOverlay::cancelRequested, this, &LiveChatCallPanel::endCall);
    connect(m_inCallOverlay, &InCallOverlay::endCallRequested, this, &LiveChatCallPanel::endCall);
    connect(m_inCallOverlay, &InCallOverlay::toggleMuteRequested, this,
            &LiveChatCallPanel::toggleMute);
    connect(m_inCallOverlay, &InCallOverlay::toggleSpeakerRequested, this,
            &LiveChatCallPanel::toggleSpeaker);

    m_ringTimer = AppTimer::create(this);
    m_ringTimer->setSingleShot(true);
    connect(m_ringTimer, &AppTimer::timeout, this, &LiveChatCallPanel::onRingTimeout);
    m_clock = AppTimer::create(this);
    connect(m_clock, &AppTimer::timeout, this, &LiveChatCallPanel::onClockTick);

    connect(&calls, &CallCoordinator::callStateChanged, this, &LiveChatCallPanel::onCallState);
    connect(&calls, &CallCoordinator::callStarted, this, &LiveChatCallPanel::onStarted);
    connect(&calls, &CallCoordinator::callFailed, this, &LiveChatCallPanel::onFailed);
    connect(&calls, &CallCoordinator::callStartAbandoned, this, &LiveChatCallPanel::onAbandoned);
    connect(&calls, &CallCoordinator::callAnswered, this, &LiveChatCallPanel::onAnswered);
    connect(&calls, &CallCoordinator::iceCandidateReceived, this, &LiveChatCallPanel::onCandidate);
    connect(&calls, &CallCoordinator::callRejected, this, &LiveChatCallPanel::onRejected);
    connect(&calls, &CallCoordinator::callEnded, this, &LiveChatCallPanel::onEnded);
    connect(&calls, &CallCoordinator::callBusy, this, &LiveChatCallPanel::onBusy);

    // A call that already runs (accepted on the dashboard, or left running when the chat was
    // last closed) shows its bar and clock at once.
    m_lastState = calls.callState();
    // m_lastState is already set, so a repeated in-call report won't restart this clock. The count
    // begins at zero here, since the coordinator isn't asked how long the call has been running.
    if (m_lastState == CallState::inCall)
        startClock();
    refresh();
}

void LiveChatCallPanel::log(const QString &message, int level) const
{
    LoggerService &logger = LoggerService::instance();
    const QString tag = QStringLiteral("CALL");
    switch (level) {
    case panelDebug:
        logger.debug(message, tag);
        break;
    case panelInfo:
        logger.info(message, tag);
        break;
    case panelWarning:
        logger.warning(message, tag);
        break;
    // Takes panelError and also a level outside the enum, so a message with an unknown level is
    // still logged.
    default:
        logger.error(message, tag);
        break;
    }
}

void LiveChatCallPanel::retranslate()
{
    m_callingOverlay->retranslate();
    m_inCallOverlay->retranslate();
}

void LiveChatCallPanel::setConversation(std::optional<qint64> conversationId)
{
    m_conversationId = conversationId;
}

// True only while the panel is shown and a conversation is set: with conversation 7 an event for 8
// fails, and with none set every event does.
bool LiveChatCallPanel::ours(qint64 conversationId) const
{
    return StillShown(this) && m_conversationId && *m_conversationId == conversationId;
}

// A preview takes the coordinator's place here and so drives what refresh() shows; starting a call
// and the ring timeout ask m_calls directly and ignore it.
CallState LiveChatCallPanel::callState() const
{
    return m_preview ? m_preview->state : m_calls.callState();
}

bool LiveChatCallPanel::isRingTimerActive() const
{
    return m_ringTimer->isActive();
}

// Stops the timers and cuts the coordinator's signals but leaves the call itself running. Nothing
// here connects them again, so the panel can't follow a call after this.
void LiveChatCallPanel::stop()
{
    m_ringTimer->stop();
    m_clock->stop();
    // A running call's events still reach the engine through the coordinator.
    disconnect(&m_calls, nullptr, this, nullptr);
}

// Rewrites both bars from the current values instead of applying single changes, so handlers can
// call it repeatedly and in any order. In a state other than calling and inCall, such as idle, the
// whole panel hides.
void LiveChatCallPanel::refresh()
{
    const CallState state = callState();
    const bool calling = state == CallState::calling;
    const bool inCall = state == CallState::inCall;
    m_inCallOverlay->setPeerName(m_preview ? m_preview->answererName : m_answererName);
    m_inCallOverlay->setDuration(m_preview ? m_preview->duration : m_callDuration);
    m_inCallOverlay->setMuted(m_preview ? m_preview->muted : m_calls.isMuted());
    m_inCallOverlay->setSpeakerOn(m_preview ? m_preview->speakerOn : m_calls.isSpeakerOn());
    m_callingOverlay->setVisible(calling);
    m_inCallOverlay->setVisible(inCall);
    setVisible(calling || inCall);
    // Sent on each refresh, so also with every clock tick of a running call; receivers have to
    // accept the same state again.
    Q_EMIT callStateShown(state);
}

QString LiveChatCallPanel::startFailureText(std::optional<CallStartFailure> failure) const
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (texts)
        return callStartFailureText(texts, failure);
    // An empty failure compares unequal to turnUnavailable and so gets the general wording.
    return failure == CallStartFailure::turnUnavailable
               ? QStringLiteral("Anruf konnte nicht verbunden werden")
               : QStringLiteral("Fehler beim Starten des Anrufs");
}

// ---- starting and ending

void LiveChatCallPanel::startCall()
{
    log(QStringLiteral("LiveChat: _startCall() initiated by member (using VoiceCallService)"),
        panelInfo);
    // The outcome comes back through onStarted(), onFailed() or onAbandoned(). isStarting() is
    // asked besides the state, so a second click while a call is being set up is turned away as
    // well.
    const CallState state = m_calls.callState();
    if (!m_conversationId || state != CallState::idle || m_calls.isStarting()) {
        log(QStringLiteral("LiveChat: _startCall() aborted - convId: ")
                + panelNumber(m_conversationId) + QStringLiteral(", status: ")
                + callStateName(state),
            panelWarning);
        return;
    }
    if (!StillShown(this))
        return;
    m_videoPeer.clear();
    m_calls.startCall(*m_conversationId, false);
}

void LiveChatCallPanel::startVideoCall(const QString &peerName)
{
    log(QStringLiteral("LiveChat: _startVideoCall() initiated by member"), panelInfo);
    if (!m_conversationId || m_calls.callState() != CallState::idle || m_calls.isStarting()
        || !StillShown(this))
        return;
    // Kept before the start is requested, because onStarted() passes it to the video view and the
    // signal itself carries no name.
    m_videoPeer = peerName;
    m_calls.startCall(*m_conversationId, true);
}

void LiveChatCallPanel::onStarted(qint64 conversationId, bool video)
{
    if (!ours(conversationId))
        return;
    log(QStringLiteral("LiveChat: Call to support started successfully via VoiceCallService"),
        panelInfo);
    // Armed only once the start is confirmed, so the set-up before it doesn't use up the ringing
    // time.
    armRingTimeout();
    if (video)
        VideoCallOpening::open(this,
                               m_videoPeer.isEmpty() ? QStringLiteral("Support") : m_videoPeer);
}

void LiveChatCallPanel::onFailed(const CallFailure &failure)
{
    // Failures of another stage are ignored here; only a failed start gets this notice and
    // clean-up.
    if (failure.stage != CallFailure::Stage::start || !ours(failure.conversationId))
        return;
    Q_EMIT errorNotice(startFailureText(failure.reason));
    endCallCleanup();
}

void LiveChatCallPanel::onAbandoned(qint64 conversationId)
{
    // Cancelled, or ended by support while it set up: that event said what there is to say.
    if (ours(conversationId))
        endCallCleanup();
}

void LiveChatCallPanel::armRingTimeout()
{
    m_ringTimer->stop();
    m_ringTimer->start(ringTimeout);
}

void LiveChatCallPanel::onRingTimeout()
{
    // The state is asked again because the call may have connected or ended by the time the
    // timeout arrives; without this check a running call could be hung up.
    const CallState state = m_calls.callState();
    if (!StillShown(this) || (state != CallState::calling && state != CallState::connecting))
        return;
    log(QStringLiteral("LiveChat: ring timeout (45s) - support did not answer, ending call"),
        panelWarning);
    const AppLocalizations *texts = AppLocalizations::of(this);
    Q_EMIT errorNotice(texts ? texts->callFailed()
                             : QStringLiteral("Anruf konnte nicht verbunden werden"));
    endCall();
}

void LiveChatCallPanel::endCall()
{
    log(QStringLiteral("LiveChat: _endCall() (using VoiceCallService)"), panelInfo);
    // The coordinator goes first, since refresh() in the clean-up reads the state from it.
    m_calls.endCall();
    endCallCleanup();
}

// Resets only the panel and does not end the call; whether the bars go depends on the state
// refresh() then finds. It may run twice for one call, for example from endCall() and again from
// onEnded(); the second run just repeats the stops and the reset.
void LiveChatCallPanel::endCallCleanup()
{
    log(QStringLiteral("LiveChat: _endCallCleanup() - cleaning up UI state"), panelInfo);
    m_clock->stop();
    m_ringTimer->stop();
    if (StillShown(this)) {
        m_callDuration = std::chrono::seconds(0);
        refresh();
    }
    log(QStringLiteral("LiveChat: Call cleanup completed"), panelDebug);
}

void LiveChatCallPanel::toggleMute()
{
    if (!StillShown(this))
        return;
    m_calls.toggleMute();
    refresh();
}

void LiveChatCallPanel::toggleSpeaker()
{
    // The speaker is switched even when the panel is no longer shown, and only the redraw depends
    // on that; toggleMute() does nothing at all in that case.
    m_calls.toggleSpeaker();
    if (StillShown(this))
        refresh();
}

// ---- the call's state and clock

void LiveChatCallPanel::onCallState(CallState state)
{
    log(QStringLiteral("LiveChat: VoiceCallService state changed to: ") + callStateName(state),
        panelInfo);
    if (!StillShown(this))
        return;
    if (state == CallState::inCall) {
        m_ringTimer->stop();
        // The engine reports the in-call state again when the connection settles; the clock
        // keeps counting from the first report.
        if (m_lastState != CallState::inCall)
            startClock();
    } else if (state == CallState::idle) {
        // Both timers stop here, but the duration keeps its last value until endCallCleanup() or
        // the next startClock() sets it to zero.
        m_ringTimer->stop();
        m_clock->stop();
    }
    // Updated after the comparison above, which needs the previous state: for the reports calling,
    // inCall, inCall the clock starts at the second and runs on through the third.
    m_lastState = state;
    refresh();
}

void LiveChatCallPanel::startClock()
{
    m_clock->stop();
    m_callDuration = std::chrono::seconds(0);
    m_clock->start(callClockInterval);
}

void LiveChatCallPanel::onClockTick()
{
    if (!StillShown(this)) {
        m_clock->stop();
        return;
    }
    // Time is counted in ticks, not measured: 75 ticks read as 75 seconds, so callClockInterval
    // has to stay one second for the display to be right.
    m_callDuration += std::chrono::seconds(1);
    refresh();
}

// ---- support's side

void LiveChatCallPanel::onAnswered(qint64 conversationId, const QString &answererName,
                                   const QString &sdpType)
{
    // Checked apart from ours(), which also fails for a panel no longer shown; the warning below
    // therefore means another conversation, or none set.
    if (!StillShown(this))
        return;
    if (!ours(conversationId)) {
        log(QStringLiteral("LiveChat: call_answer ignored - conversationId mismatch (expected: ")
                + panelNumber(m_conversationId) + QLatin1Char(')'),
            panelWarning);
        return;
    }
    log(QStringLiteral("LiveChat: [WS] Received call_answer from ") + answererName
            + QStringLiteral(" (conv: ") + QString::number(conversationId) + QLatin1Char(')'),
        panelInfo);
    // Support has answered: setting up the relay connection may take seconds more, and the
    // engine's own connect limit covers that.
    m_ringTimer->stop();
    log(QStringLiteral("LiveChat: _handleCallAnswer() from ") + answererName
            + QStringLiteral(", sdpType: ") + sdpType + QStringLiteral(" (using VoiceCallService)"),
        panelInfo);
    // A blank name, or one of spaces only, leaves the name already shown in place.
    if (!answererName.trimmed().isEmpty())
        m_answererName = answererName;
    refresh();
    log(QStringLiteral("LiveChat: Call answer handled successfully via VoiceCallService"),
        panelInfo);
}

// Changes nothing on the panel; the candidate is only logged here.
void LiveChatCallPanel::onCandidate(qint64 conversationId)
{
    if (!ours(conversationId))
        return;
    log(QStringLiteral("LiveChat: [WS] Received ice_candidate (conv: ")
            + QString::number(conversationId) + QLatin1Char(')'),
        panelDebug);
    log(QStringLiteral("LiveChat: Handling ICE candidate via VoiceCallService"), panelDebug);
}

void LiveChatCallPanel::onRejected(qint64 conversationId, const QString &reason)
{
    if (!ours(conversationId))
        return;
    log(QStringLiteral("LiveChat: [WS] Received call_rejected (conv: ")
            + QString::number(conversationId) + QStringLiteral(", reason: ") + reason
            + QLatin1Char(')'),
        panelInfo);
    log(QStringLiteral("LiveChat: _handleCallRejected() reason: ") + reason
            + QStringLiteral(" (using VoiceCallService)"),
        panelInfo);
    const AppLocalizations *texts = AppLocalizations::of(this);
    QString notice;
    // Reasons other than busy and rejected, an empty one included, get the general failure
    // wording.
    if (reason == QLatin1String("busy"))
        notice = texts ? texts->callBusy() : QStringLiteral("Support ist beschäftigt");
    else if (reason == QLatin1String("rejected"))
        notice = texts ? texts->callRejected() : QStringLiteral("Anruf wurde abgelehnt");
    else
        notice =
            texts ? texts->callFailed() : QStringLiteral("Anruf konnte nicht verbunden werden");
    Q_EMIT errorNotice(notice);
    // The engine ends only a call that still rings; a running one keeps its clock.
    if (m_calls.callState() == CallState::idle)
        endCallCleanup();
}

void LiveChatCallPanel::onEnded(qint64 conversationId, CallState before)
{
    if (!ours(conversationId))
        return;
    log(QStringLiteral("LiveChat: [WS] Received call_ended (conv: ")
            + QString::number(conversationId) + QLatin1Char(')'),
        panelInfo);
    log(QStringLiteral("LiveChat: _handleCallEnded() received (using VoiceCallService)"),
        panelInfo);
    endCallCleanup();
    // The clean-up above runs either way, but a call that was already idle before the end isn't
    // announced as ended.
    if (before != CallState::idle) {
        const AppLocalizations *texts = AppLocalizations::of(this);
        Q_EMIT endedNotice(texts ? texts->callEnded() : QStringLiteral("Anruf beendet"));
    }
}

void LiveChatCallPanel::onBusy(qint64 conversationId)
{
    if (!StillShown(this))
        return;
    // Logged before ours() is asked, so a busy report for another conversation leaves a trace but
    // changes nothing.
    log(QStringLiteral("LiveChat: [WS] Received call_busy (conv: ")
            + QString::number(conversationId) + QLatin1Char(')'),
        panelInfo);
    if (!ours(conversationId))
        return;
    const AppLocalizations *texts = AppLocalizations::of(this);
    Q_EMIT errorNotice(texts ? texts->callSupportBusy()
                             : QStringLiteral("Der Support ist bereits in einem anderen Anruf"));
    endCallCleanup();
}

// Overrides only what is displayed: the state, name, duration, mute and speaker come from the
// preview, while the bars' buttons still act on the real coordinator.
void LiveChatCallPanel::setPreview(const Preview &preview)
{
    m_preview = preview;
    refresh();
}
