#include "screens/calls/incoming_call_pages.h"

#include "l10n/app_localizations.h"
#include "screens/calls/native_call_screen.h"
#include "screens/calls/video_call_screen.h"
#include "services/calls/call_coordinator.h"
#include "utils/app_timer.h"
#include "widgets/calls/call_start_failure_text.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"

#include <QTimer>

IncomingCallPages::IncomingCallPages(CallCoordinator &calls, QWidget *host)
    : QObject(host)
    , m_calls(calls)
    , m_host(host)
{
    connect(&calls, &CallCoordinator::incomingCall, this, &IncomingCallPages::onIncomingCall);
    connect(&calls, &CallCoordinator::incomingCallAccepted, this, &IncomingCallPages::onAccepted);
    connect(&calls, &CallCoordinator::callStateChanged, this, &IncomingCallPages::onCallState);
    connect(&calls, &CallCoordinator::callFailed, this, &IncomingCallPages::onFailed);
    connect(&calls, &CallCoordinator::iceConnectionStateChanged, this,
            [this](std::optional<IceConnectionState> state) {
                m_iceState = state;
                refreshActivePage();
            });
}

IncomingCallPages::~IncomingCallPages()
{
    stopClock();
}

NativeCallScreen *IncomingCallPages::ringingPage() const
{
    return m_ringingPage && !StillShown::isClosed(m_ringingPage) ? m_ringingPage.data() : nullptr;
}

NativeCallScreen *IncomingCallPages::activeCallPage() const
{
    return m_activePage && !StillShown::isClosed(m_activePage) ? m_activePage.data() : nullptr;
}

bool IncomingCallPages::isCallClockRunning() const
{
    return m_clock && m_clock->isActive();
}

void IncomingCallPages::closePage(QWidget *page)
{
    if (Navigator *nav = Navigator::of(page))
        nav->remove(page);
    else if (page && !page->parentWidget())
        page->deleteLater();
}

// ---- ringing

void IncomingCallPages::onIncomingCall(const CallInvite &invite)
{
    Navigator *nav = m_host ? Navigator::of(m_host) : nullptr;
    if (!nav)
        return;
    NativeCallScreen::Settings settings;
    settings.callerName = invite.callerName;
    settings.isIncoming = true;
    settings.isSpeakerOn = true;
    settings.isVideo = invite.isVideo;
    // Made in its ringing face, so its countdown runs; the actions join once it exists.
    auto *page = new NativeCallScreen(settings, nullptr);
    QPointer<NativeCallScreen> guard(page);
    QPointer<IncomingCallPages> self(this);
    settings.onAccept = [self, guard] {
        if (self && guard)
            self->accept(guard);
    };
    settings.onReject = [self, guard] {
        if (self && guard)
            self->reject(guard);
    };
    settings.onEndCall = [guard] {
        if (guard)
            closePage(guard);
    };
    page->setSettings(std::move(settings));
    if (NativeCallScreen *earlier = ringingPage())
        closePage(earlier);
    m_ringingPage = page;
    nav->push(page);
}

void IncomingCallPages::accept(NativeCallScreen *page)
{
    page->stopCountdown();
    m_calls.acceptIncoming();
}

void IncomingCallPages::reject(NativeCallScreen *page)
{
    page->stopCountdown();
    closePage(page);
    m_calls.rejectIncoming();
}

void IncomingCallPages::onAccepted(const CallInvite &invite, bool video)
{
    startClock();
    Navigator *nav = m_host ? Navigator::of(m_host) : nullptr;
    NativeCallScreen *ringing = ringingPage();
    if (!nav) {
        if (ringing)
            closePage(ringing);
        return;
    }
    QWidget *active = video ? static_cast<QWidget *>(new VideoCallScreen(invite.callerName))
                            : buildActivePage(invite.callerName);
    if (ringing)
        closePage(ringing);
    nav->push(active);
}

void IncomingCallPages::onCallState(CallState state)
{
    if (state != CallState::idle)
        return;
    stopClock();
    // The call ended before it was answered here: the caller gave up, hung up while the accept
    // was still setting up, or the member refused.
    if (NativeCallScreen *page = ringingPage())
        closePage(page);
}

void IncomingCallPages::onFailed(const CallFailure &failure)
{
    if (failure.stage != CallFailure::Stage::accept)
        return;
    if (NativeCallScreen *page = ringingPage())
        closePage(page);
    const AppLocalizations *texts = AppLocalizations::of(m_host);
    const QString text = callStartFailureText(texts, failure.reason);
    Snackbar *snackbar = m_host ? Snackbar::of(m_host) : nullptr;
    if (!snackbar || text.isEmpty())
        return;
    const bool microphone = failure.reason == CallStartFailure::micNotFound
                            || failure.reason == CallStartFailure::micPermissionDenied;
    if (!microphone) {
        snackbar->showMessage(text, Snackbar::Kind::Error);
        return;
    }
    snackbar->showMessage(text, Snackbar::Kind::Error, std::chrono::seconds(15),
                          SnackbarAction{QStringLiteral("OK"), [] {}}, QStringLiteral("mic_off"));
}

// ---- the active voice page

NativeCallScreen *IncomingCallPages::buildActivePage(const QString &callerName)
{
    m_iceState.reset();
    m_activeCaller = callerName;
    NativeCallScreen::Settings settings;
    settings.callerName = callerName;
    settings.isAccepted = true;
    auto *page = new NativeCallScreen(std::move(settings), nullptr);
    QPointer<NativeCallScreen> guard(page);
    m_activePage = page;
    // The page closes itself once the call is over, after the current frame.
    const auto closeWhenIdle = [guard](CallState state) {
        if (state != CallState::idle || !guard)
            return;
        QTimer::singleShot(0, guard, [guard] {
            if (guard)
                closePage(guard);
        });
    };
    connect(&m_calls, &CallCoordinator::callStateChanged, page, closeWhenIdle);
    refreshActivePage();
    closeWhenIdle(m_calls.callState());
    return page;
}

void IncomingCallPages::refreshActivePage()
{
    NativeCallScreen *page = activeCallPage();
    if (!page)
        return;
    QPointer<NativeCallScreen> guard(page);
    QPointer<IncomingCallPages> self(this);
    NativeCallScreen::Settings settings;
    settings.callerName = m_activeCaller;
    settings.isAccepted = true;
    settings.callDuration = m_callDuration;
    settings.isMuted = m_calls.isMuted();
    settings.isSpeakerOn = m_calls.isSpeakerOn();
    settings.isVideo = m_calls.isVideoCall();
    settings.networkQuality = mapIceQuality(m_iceState);
    settings.onToggleMute = [self] {
        if (!self)
            return;
        self->m_calls.toggleMute();
        self->refreshActivePage();
    };
    settings.onToggleSpeaker = [self] {
        if (!self)
            return;
        self->m_calls.toggleSpeaker();
        self->refreshActivePage();
    };
    settings.onEndCall = [self, guard] {
        if (self)
            self->m_calls.endCall();
        if (guard)
            closePage(guard);
    };
    page->setSettings(std::move(settings));
}

QString IncomingCallPages::mapIceQuality(std::optional<IceConnectionState> state)
{
    if (!state)
        return QStringLiteral("good");
    switch (*state) {
    case IceConnectionState::connected:
    case IceConnectionState::completed:
        return QStringLiteral("good");
    case IceConnectionState::checking:
    case IceConnectionState::new_:
        return QStringLiteral("poor");
    case IceConnectionState::disconnected:
    case IceConnectionState::failed:
    case IceConnectionState::closed:
        return QStringLiteral("disconnected");
    default:
        return QStringLiteral("good");
    }
}

// ---- the call clock

void IncomingCallPages::startClock()
{
    stopClock();
    m_callDuration = std::chrono::seconds(0);
    m_clock = AppTimer::create(this);
    connect(m_clock, &AppTimer::timeout, this, [this] {
        m_callDuration += std::chrono::seconds(1);
        refreshActivePage();
    });
    m_clock->start(clockStep);
}

void IncomingCallPages::stopClock()
{
    if (m_clock) {
        m_clock->stop();
        m_clock->deleteLater();
    }
    m_clock = nullptr;
}
