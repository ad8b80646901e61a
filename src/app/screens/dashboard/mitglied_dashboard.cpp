#include "screens/dashboard/mitglied_dashboard.h"

#include "l10n/app_localizations.h"
#include "screens/calls/native_call_screen.h"
#include "screens/calls/video_call_screen.h"
#include "screens/dashboard/dashboard_notifications_dialog.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/api/api_service.h"
#include "services/api/beitrag_status.h"
#include "services/appointments/termin_service.h"
#include "services/appointments/termine_answer.h"
#include "services/calls/call_event_router.h"
#include "services/calls/call_signaling_forwarder.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/call_offer_event.h"
#include "services/chat/chat_message.h"
#include "services/chat/chat_service.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/diagnostic_service.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/net/api_result.h"
#include "services/platform/app_version.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "services/session/background_service.h"
#include "services/session/heartbeat_service.h"
#include "services/session/notification_service.h"
#include "services/session/ntfy_service.h"
#include "services/session/ticket_notification_service.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/coro/pause_for.h"
#include "utils/exception_text.h"
#include "utils/user_friendly_error.h"
#include "widgets/appointments/member_calendar_view.h"
#include "widgets/calls/call_start_failure_text.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/dashboard/beitrag_card.h"
#include "widgets/dashboard/mitglied_app_bar.h"
#include "widgets/dashboard/mitglied_profile_dialog.h"
#include "widgets/dashboard/personal_data_card.h"
#include "widgets/dashboard/personal_data_dialog.h"
#include "widgets/dashboard/trial_warning_banner.h"
#include "widgets/dashboard/welcome_card.h"
#include "widgets/kit/legal_footer.h"
#include "widgets/kit/material_icons.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/route_closed.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/seasonal/seasonal_background.h"
#include "widgets/tickets/tickets_section.h"
#include "widgets/updates/update_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString dashboardTag = QStringLiteral("DASH");
const QString callTag = QStringLiteral("CALL");

LoggerService &dashboardLog()
{
    return LoggerService::instance();
}

} // namespace

MitgliedDashboard::Hooks &MitgliedDashboard::hooks()
{
    static Hooks current;
    if (!current.updateCheck)
        current.updateCheck = checkAndShowUpdateDialog;
    return current;
}

void MitgliedDashboard::resetHooks()
{
    hooks() = Hooks{};
}

MitgliedDashboard::MitgliedDashboard(QString name, QString mitgliedernummer, QString email,
                                     QString status, QWidget *parent)
    : MitgliedDashboard(std::move(name), std::move(mitgliedernummer), std::move(email),
                        std::move(status), Session::Run, parent)
{}

MitgliedDashboard::MitgliedDashboard(QString name, QString mitgliedernummer, QString email,
                                     QString status, Session session, QWidget *parent)
    : Page(parent)
    , m_name(std::move(name))
    , m_mitgliedernummer(std::move(mitgliedernummer))
    , m_email(std::move(email))
    , m_status(std::move(status))
    , m_session(session)
    , m_currentEmail(m_email)
    , m_beitragJahr(Clock::today().year())
{
    setObjectName(QStringLiteral("MitgliedDashboard"));
    buildPage();
    retranslate();
    if (m_session == Session::Run) {
        startSession();
        handNotificationTexts();
    }
}

MitgliedDashboard::~MitgliedDashboard()
{
    dispose();
}

// ---------------------------------------------------------------------------------------------
// Opening and closing the session

void MitgliedDashboard::startSession()
{
    m_sessionStarted = true;
    m_subscriptions.append(connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                                   &MitgliedDashboard::onLifecycle));
    dashboardLog().info(
        QStringLiteral("Dashboard: Loaded for %1 (%2)").arg(m_mitgliedernummer, m_name),
        dashboardTag);

    ChatService &chat = ChatService::instance();
    m_subscriptions.append(
        connect(&chat, &ChatService::messageStream, this, &MitgliedDashboard::onMessage));
    m_subscriptions.append(
        connect(&chat, &ChatService::callOfferStream, this, &MitgliedDashboard::onCallOffer));
    // The engine's signalling goes out through the chat socket; the call events come back
    // through the router, which must exist before any call starts.
    VoiceCallService &engine = VoiceCallService::instance();
    engine.setOnSignalingMessage(&CallSignalingForwarder::forward);
    CallEventRouter::instance();
    m_subscriptions.append(connect(&engine, &VoiceCallService::callStateChanged, this,
                                   &MitgliedDashboard::onCallState));
    m_subscriptions.append(
        connect(&chat, &ChatService::connectionStream, this, &MitgliedDashboard::onConnection));
    m_subscriptions.append(connect(&TicketNotificationService::instance(),
                                   &TicketNotificationService::notificationStream, this,
                                   &MitgliedDashboard::onTicketNotices));

    DiagnosticService::instance().setUser(QStringLiteral("mitglied"));

    m_deviceDataTimer = startPeriodic(deviceDataInterval, &MitgliedDashboard::updateDeviceData);
    m_terminCountTimer = startPeriodic(terminCountInterval, &MitgliedDashboard::countTermine);
    // The first payment check follows the fee status.
    m_paymentCheckTimer =
        startPeriodic(paymentCheckInterval, &MitgliedDashboard::checkPaymentReminder);

    // The requests and connections go out once the queued events are handled, the page's first
    // frame among them: nothing on it waits for an answer (the counts start at nought, the fee
    // shows on its own section), and setting up a dozen requests and their clients would only
    // hold the frame back. A timer object, not QTimer::singleShot(0), which would queue the
    // call ahead of the frame.
    auto *afterFrame = new QTimer(this);
    afterFrame->setSingleShot(true);
    connect(afterFrame, &QTimer::timeout, this, [this, afterFrame] {
        afterFrame->deleteLater();
        if (!m_disposed)
            startSessionRequests();
    });
    afterFrame->start(0);
}

void MitgliedDashboard::startSessionRequests()
{
    detach(loadBeitragStatus(), "DASH");
    detach(loadAccountStatus(), "DASH");
    detach(checkForUpdates(), "DASH");
    detach(connectWebSocket(), "DASH");
    HeartbeatService::instance(ApiService::instance()).start(m_mitgliedernummer);
    detach(TicketNotificationService::instance().start(m_mitgliedernummer), "DASH");
    NtfyService::instance().start(m_mitgliedernummer);
    detach(startLogUpload(), "DASH");
    updateDeviceData();
    countTermine();
    writeNotificationPreferences();
}

void MitgliedDashboard::dispose()
{
    if (m_disposed || !m_sessionStarted)
        return;
    m_disposed = true;
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // No call keeps the microphone once no page can show it.
    VoiceCallService::instance().endCall();
    stopCallClock();
    stopTicketPolling();
    stopPeriodic(m_paymentCheckTimer);
    stopPeriodic(m_terminCountTimer);
    stopPeriodic(m_deviceDataTimer);
    HeartbeatService::instance(ApiService::instance()).stop();
    TicketNotificationService::instance().stop();
    NtfyService::instance().stop();
    LoggerService::instance().stopUpload();
}

void MitgliedDashboard::handNotificationTexts()
{
    if (m_notificationTextsHanded)
        return;
    m_notificationTextsHanded = true;
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    NotificationTexts handed;
    handed.notifNewMessageFrom = texts->notifNewMessageFrom();
    handed.notifUrgentPrefix = texts->notifUrgentPrefix();
    handed.notifUrgentMessage = texts->notifUrgentMessage();
    handed.notifIncomingCall = texts->notifIncomingCall();
    handed.notifCallingYou = texts->notifCallingYou();
    handed.notifUpdateAvailable = texts->notifUpdateAvailable();
    handed.notifVersionAvailable = texts->notifVersionAvailable();
    handed.notifConnected = texts->notifConnected();
    handed.notifDisconnected = texts->notifDisconnected();
    handed.notifConnectedBody = texts->notifConnectedBody();
    handed.notifDisconnectedBody = texts->notifDisconnectedBody();
    handed.notifError = texts->notifError();
    handed.newLoginDetected = texts->newLoginDetected();
    NotificationService::instance().updateTexts(handed);
}

void MitgliedDashboard::writeNotificationPreferences()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    // The background connection reads these where it runs (not on the desktop).
    const std::shared_ptr<PreferencesStore> preferences =
        PlatformRegistry::instance().find<PreferencesStore>();
    if (!preferences)
        return;
    const QList<QPair<QString, QString>> strings = {
        {QStringLiteral("l10n_notifNewMessageFrom"), texts->notifNewMessageFrom()},
        {QStringLiteral("l10n_notifUrgentPrefix"), texts->notifUrgentPrefix()},
        {QStringLiteral("l10n_notifIncomingCall"), texts->notifIncomingCall()},
        {QStringLiteral("l10n_notifCallingYou"), texts->notifCallingYou()},
        {QStringLiteral("l10n_notifConnected"), texts->notifConnected()},
        {QStringLiteral("l10n_notifReconnecting"), texts->errorConnecting()},
        {QStringLiteral("l10n_notifWaitingLogin"), texts->welcomeLoading()},
        {QStringLiteral("l10n_unknown"), texts->unknown()},
    };
    detach(preferences->setStrings(strings), "DASH");
}

QCoro::Task<> MitgliedDashboard::checkForUpdates()
{
    StillShown shown(this);
    const QString number = m_mitgliedernummer;
    co_await pauseFor(updateCheckDelay);
    if (shown) {
        const auto check = hooks().updateCheck;
        if (check) {
            QCoro::Task<> dialog = check(this);
            co_await std::move(dialog);
        }
    }
    // The log push goes out whether or not the page is still shown.
    detach(LoggerService::instance().pushToServer(number), "DASH");
}

QCoro::Task<> MitgliedDashboard::connectWebSocket()
{
    StillShown shown(this);
    const QString number = m_mitgliedernummer;
    const bool connected = co_await ChatService::instance().connect(number);
    dashboardLog().info(QStringLiteral("WebSocket connected at login: %1")
                            .arg(connected ? QStringLiteral("true") : QStringLiteral("false")),
                        dashboardTag);
    if (!shown)
        co_return;
    if (!connected) {
        // A late answer or a reconnection brings the connection; join then.
        m_joinOnConnection = true;
        co_return;
    }
    co_await joinBackgroundConversation();
}

void MitgliedDashboard::onConnection(bool connected)
{
    if (!connected || !m_joinOnConnection || m_joining)
        return;
    m_joinOnConnection = false;
    detach(joinBackgroundConversation(), "DASH");
}

QCoro::Task<> MitgliedDashboard::joinBackgroundConversation()
{
    StillShown shown(this);
    m_joining = true;
    try {
        const QString number = m_mitgliedernummer;
        const ApiService::Map answer = co_await ApiService::instance().startChat(number);
        if (!shown)
            co_return;
        m_joining = false;
        if (!ApiResult::isSuccess(answer))
            co_return;
        const std::optional<qint64> id = ApiResult::integer(answer, "conversation_id");
        if (!id)
            co_return;
        m_backgroundConversationId = id;
        ChatService::instance().joinConversation(*id);
        dashboardLog().info(QStringLiteral("Background joined conversation %1").arg(*id),
                            dashboardTag);
    } catch (...) {
        if (shown)
            m_joining = false;
        dashboardLog().error(QStringLiteral("Failed to join background conversation: ")
                                 + exceptionText(std::current_exception()),
                             dashboardTag);
    }
}

QCoro::Task<> MitgliedDashboard::startLogUpload()
{
    std::shared_ptr<AppVersion> source = PlatformRegistry::instance().find<AppVersion>();
    if (!source)
        co_return;
    QPointer<MitgliedDashboard> self(this);
    const QString number = m_mitgliedernummer;
    const QString version = co_await source->version();
    LoggerService &logger = LoggerService::instance();
    // A page closed meanwhile has stopped the upload; it is not started again.
    if (!self || self->m_disposed)
        co_return;
    logger.startUpload(number, version);
    SecurityEventReporter::StartOptions options;
    options.mitgliedernummer = number;
    const QString deviceId = logger.deviceId().value_or(QStringLiteral("unknown"));
    co_await SecurityEventReporter::instance().start(version, deviceId, options);
}

void MitgliedDashboard::onMessage(const ChatMessage &message)
{
    // The member's own messages (echoes of what they sent) are nothing new to them.
    if (message.isOwn)
        return;
    ++m_unreadMessages;
    refresh();
    dashboardLog().info(
        QStringLiteral("New message received, unread count: %1").arg(m_unreadMessages),
        dashboardTag);
}

void MitgliedDashboard::onCallOffer(const CallOfferEvent &offer)
{
    handleIncomingCall(offer);
}

// ---------------------------------------------------------------------------------------------
// Incoming calls

void MitgliedDashboard::handleIncomingCall(const CallOfferEvent &offer)
{
    LoggerService &log = dashboardLog();
    log.info(QStringLiteral("MitgliedDash: Incoming call from %1 (conv: %2)")
                 .arg(offer.callerName)
                 .arg(offer.conversationId),
             callTag);
    VoiceCallService &engine = VoiceCallService::instance();
    const bool wasIdle = engine.callState() == CallState::idle;
    // Only the member's own support conversation may ring; any other offer is declined
    // without touching the engine. A busy engine answers every offer "busy" itself.
    if (wasIdle
        && (!m_backgroundConversationId || *m_backgroundConversationId != offer.conversationId)) {
        log.warning(QStringLiteral("MitgliedDash: Call offer for conversation %1 declined - not "
                                   "the member's support conversation")
                        .arg(offer.conversationId),
                    callTag);
        ChatService::instance().sendCallReject(offer.conversationId, QStringLiteral("rejected"));
        return;
    }
    engine.handleIncomingCall(offer.conversationId, offer.callerName);
    log.info(QStringLiteral("MitgliedDash: VoiceCallService.handleIncomingCall() called - state "
                            "should be RINGING now"),
             callTag);
    if (!wasIdle || engine.callState() != CallState::ringing
        || engine.conversationId() != offer.conversationId)
        return;
    Navigator *nav = navigator();
    if (!nav)
        return;
    detach(NotificationService::instance().showIncomingCall(offer.callerName, offer.conversationId),
           "CALL");

    NativeCallScreen::Settings settings;
    settings.callerName = offer.callerName;
    settings.isIncoming = true;
    settings.isSpeakerOn = true;
    settings.isVideo = VoiceCallService::offerSendsVideo(offer.sdp);
    // Made in its ringing face, so its countdown runs; the actions join once it exists.
    auto *page = new NativeCallScreen(settings, nullptr);
    QPointer<NativeCallScreen> guard(page);
    // The page may outlive the dashboard (both go at a sign-out): its actions check both.
    QPointer<MitgliedDashboard> self(this);
    settings.onAccept = [self, offer, guard] {
        if (self && guard)
            self->acceptIncomingCall(offer, guard);
    };
    settings.onReject = [self, offer, guard] {
        if (self && guard)
            self->rejectIncomingCall(offer, guard);
    };
    settings.onEndCall = [self, guard] {
        if (self && guard)
            self->closeCallPage(guard);
    };
    page->setSettings(std::move(settings));
    if (m_ringingPage)
        closeCallPage(m_ringingPage);
    m_ringingPage = page;
    nav->push(page);
}

void MitgliedDashboard::rejectIncomingCall(const CallOfferEvent &offer, NativeCallScreen *page)
{
    dashboardLog().info(QStringLiteral("MitgliedDash: Call rejected"), callTag);
    page->stopCountdown();
    closeCallPage(page);
    // Only the call that still rings is refused: a newer call is never ended from here.
    VoiceCallService &engine = VoiceCallService::instance();
    if (engine.callState() != CallState::ringing || engine.conversationId() != offer.conversationId)
        return;
    ChatService::instance().sendCallReject(offer.conversationId, QStringLiteral("rejected"));
    engine.handleCallEnded();
}

void MitgliedDashboard::acceptIncomingCall(const CallOfferEvent &offer, NativeCallScreen *page)
{
    if (page->property("accepting").toBool())
        return;
    page->setProperty("accepting", true);
    page->stopCountdown();
    dashboardLog().info(QStringLiteral("MitgliedDash: Accepting call from %1 (conv: %2, sdpType: "
                                       "%3, sdp length: %4)")
                            .arg(offer.callerName)
                            .arg(offer.conversationId)
                            .arg(offer.sdpType)
                            .arg(offer.sdp.size()),
                        callTag);
    detach(acceptCall(offer, QPointer<NativeCallScreen>(page)), "CALL");
}

QCoro::Task<> MitgliedDashboard::acceptCall(CallOfferEvent offer, QPointer<NativeCallScreen> page)
{
    StillShown shown(this);
    try {
        VoiceCallService &engine = VoiceCallService::instance();
        const bool accepted = co_await engine.acceptCall(offer.sdp, offer.sdpType);
        if (!accepted) {
            dashboardLog().error(
                QStringLiteral("MitgliedDash: acceptCall() refused by VoiceCallService for %1 "
                               "(conv: %2)")
                    .arg(offer.callerName)
                    .arg(offer.conversationId),
                callTag);
            // The engine has ended the call on its side; the page goes now, so its countdown
            // refuses nothing later.
            if (page)
                closeCallPage(page);
            if (shown)
                showAcceptFailure();
            co_return;
        }
        if (!shown) {
            dashboardLog().warning(
                QStringLiteral("MitgliedDash: acceptCall() - dashboard closed, call runs on"),
                callTag);
            if (page)
                closeCallPage(page);
            co_return;
        }
        startCallClock();
        Navigator *nav = navigator();
        if (!nav)
            co_return;
        QWidget *active = engine.isVideoCall()
                              ? static_cast<QWidget *>(new VideoCallScreen(offer.callerName))
                              : buildActiveCallScreen(offer.callerName);
        if (page)
            closeCallPage(page);
        nav->push(active);
    } catch (...) {
        dashboardLog().error(QStringLiteral("MitgliedDash: acceptCall() error for %1 (conv: %2): ")
                                     .arg(offer.callerName)
                                     .arg(offer.conversationId)
                                 + exceptionText(std::current_exception()),
                             callTag);
    }
}

void MitgliedDashboard::showAcceptFailure()
{
    const std::optional<CallStartFailure> failure = VoiceCallService::instance().lastStartFailure();
    const QString text = callStartFailureText(AppLocalizations::of(this), failure);
    Snackbar *snackbar = Snackbar::of(this);
    if (!snackbar || text.isEmpty())
        return;
    const bool microphone = failure == CallStartFailure::micNotFound
                            || failure == CallStartFailure::micPermissionDenied;
    if (!microphone) {
        snackbar->showMessage(text, Snackbar::Kind::Error);
        return;
    }
    snackbar->showMessage(text, Snackbar::Kind::Error, std::chrono::seconds(15),
                          SnackbarAction{QStringLiteral("OK"), [] {}}, QStringLiteral("mic_off"));
}

NativeCallScreen *MitgliedDashboard::buildActiveCallScreen(const QString &callerName)
{
    VoiceCallService &engine = VoiceCallService::instance();
    m_iceState.reset();
    NativeCallScreen::Settings settings;
    settings.callerName = callerName;
    settings.isAccepted = true;
    auto *page = new NativeCallScreen(std::move(settings), nullptr);
    page->setProperty("callerName", callerName);
    QPointer<NativeCallScreen> guard(page);
    m_activeCallPage = page;
    // The page closes itself once the engine is idle, after the current frame.
    QPointer<MitgliedDashboard> self(this);
    const auto closeWhenIdle = [guard](CallState state) {
        if (state != CallState::idle || !guard)
            return;
        QTimer::singleShot(0, guard, [guard] {
            if (guard)
                closeCallPage(guard);
        });
    };
    connect(&engine, &VoiceCallService::callStateChanged, page, closeWhenIdle);
    connect(&engine, &VoiceCallService::iceConnectionStateChanged, page,
            [self](std::optional<IceConnectionState> state) {
                if (!self)
                    return;
                self->m_iceState = state;
                self->refreshActiveCall();
            });
    refreshActiveCall();
    closeWhenIdle(engine.callState());
    return page;
}

void MitgliedDashboard::refreshActiveCall()
{
    NativeCallScreen *page = activeCallPage();
    if (!page)
        return;
    VoiceCallService &engine = VoiceCallService::instance();
    QPointer<NativeCallScreen> guard(page);
    NativeCallScreen::Settings settings;
    settings.callerName = page->property("callerName").toString();
    settings.isAccepted = true;
    settings.callDuration = m_callDuration;
    settings.isMuted = engine.isMuted();
    settings.isSpeakerOn = engine.isSpeakerOn();
    settings.isVideo = engine.isVideoCall();
    settings.networkQuality = mapIceQuality(m_iceState);
    QPointer<MitgliedDashboard> self(this);
    settings.onToggleMute = [self] {
        VoiceCallService::instance().toggleMute();
        if (self)
            self->refreshActiveCall();
    };
    settings.onToggleSpeaker = [self] {
        VoiceCallService::instance().toggleSpeaker();
        if (self)
            self->refreshActiveCall();
    };
    settings.onEndCall = [guard] {
        VoiceCallService::instance().endCall();
        if (guard)
            closeCallPage(guard);
    };
    page->setSettings(std::move(settings));
}

QString MitgliedDashboard::mapIceQuality(std::optional<IceConnectionState> state)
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

void MitgliedDashboard::onCallState(CallState state)
{
    if (state != CallState::idle)
        return;
    stopCallClock();
    // The caller gave up before the member answered: nothing is left to accept or refuse.
    if (NativeCallScreen *page = ringingPage(); page && !page->property("accepting").toBool())
        closeCallPage(page);
}

void MitgliedDashboard::startCallClock()
{
    m_callDuration = std::chrono::seconds(0);
    if (m_callTimer) {
        m_callTimer->stop();
        m_callTimer->deleteLater();
    }
    m_callTimer = AppTimer::create(this);
    connect(m_callTimer, &AppTimer::timeout, this, [this] {
        m_callDuration += std::chrono::seconds(1);
        refreshActiveCall();
    });
    m_callTimer->start(callClockStep);
}

void MitgliedDashboard::stopCallClock()
{
    if (m_callTimer) {
        m_callTimer->stop();
        m_callTimer->deleteLater();
    }
    m_callTimer = nullptr;
}

NativeCallScreen *MitgliedDashboard::ringingPage() const
{
    return m_ringingPage && !StillShown::isClosed(m_ringingPage) ? m_ringingPage.data() : nullptr;
}

NativeCallScreen *MitgliedDashboard::activeCallPage() const
{
    return m_activeCallPage && !StillShown::isClosed(m_activeCallPage) ? m_activeCallPage.data()
                                                                       : nullptr;
}

bool MitgliedDashboard::isCallClockRunning() const
{
    return m_callTimer && m_callTimer->isActive();
}

void MitgliedDashboard::closeCallPage(QWidget *page)
{
    if (Navigator *nav = Navigator::of(page))
        nav->remove(page);
    else if (page && !page->parentWidget())
        page->deleteLater();
}

void MitgliedDashboard::onTicketNotices(int count)
{
    m_unreadTicketNotifications += count;
    refresh();
    dashboardLog().info(QStringLiteral("New ticket notifications: %1, total unread: %2")
                            .arg(count)
                            .arg(m_unreadTicketNotifications),
                        dashboardTag);
    loadTickets();
}

void MitgliedDashboard::onLifecycle(AppLifecycle::State state)
{
    if (state == AppLifecycle::State::Paused) {
        stopPeriodic(m_terminCountTimer);
        stopPeriodic(m_deviceDataTimer);
        stopPeriodic(m_paymentCheckTimer);
        stopTicketPolling();
        Console::line(QStringLiteral(
            "[Dashboard] App paused - UI timers stopped (notifications still active)"));
        return;
    }
    // Only the appointment count runs at once; the device data and the payment day wait for
    // their next period, so restoring the window sends neither.
    countTermine();
    m_terminCountTimer = startPeriodic(terminCountInterval, &MitgliedDashboard::countTermine);
    m_deviceDataTimer = startPeriodic(deviceDataInterval, &MitgliedDashboard::updateDeviceData);
    m_paymentCheckTimer =
        startPeriodic(paymentCheckInterval, &MitgliedDashboard::checkPaymentReminder);
    if (m_selectedSection == Tickets && m_tickets)
        m_tickets->startPolling();
    Console::line(QStringLiteral("[Dashboard] App resumed - UI timers restarted"));
}

AppTimer *MitgliedDashboard::startPeriodic(std::chrono::milliseconds interval,
                                           void (MitgliedDashboard::*tick)())
{
    // Never two of one kind: a running timer of the same kind goes first.
    QPointer<AppTimer> *slot = tick == &MitgliedDashboard::countTermine ? &m_terminCountTimer
                               : tick == &MitgliedDashboard::updateDeviceData
                                   ? &m_deviceDataTimer
                                   : &m_paymentCheckTimer;
    stopPeriodic(*slot);
    AppTimer *timer = AppTimer::create(this);
    connect(timer, &AppTimer::timeout, this, tick);
    timer->start(interval);
    return timer;
}

void MitgliedDashboard::stopPeriodic(QPointer<AppTimer> &timer)
{
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = nullptr;
}

bool MitgliedDashboard::isTerminCountRunning() const
{
    return m_terminCountTimer && m_terminCountTimer->isActive();
}

bool MitgliedDashboard::isDeviceDataRunning() const
{
    return m_deviceDataTimer && m_deviceDataTimer->isActive();
}

bool MitgliedDashboard::isPaymentCheckRunning() const
{
    return m_paymentCheckTimer && m_paymentCheckTimer->isActive();
}

void MitgliedDashboard::updateDeviceData()
{
    detach(DeviceKeyService::instance().updateExtendedData(), "DASH");
}

// ---------------------------------------------------------------------------------------------
// Fee, account status and appointments

QCoro::Task<> MitgliedDashboard::loadBeitragStatus()
{
    StillShown shown(this);
    try {
        const QString number = m_mitgliedernummer;
        const ApiService::Map answer = co_await ApiService::instance().getProfile(number);
        if (!shown)
            co_return;
        m_isLoadingBeitrag = false;
        const std::optional<BeitragStatus> fee =
            BeitragStatus::fromProfile(answer, Clock::today().year());
        if (!fee) {
            m_beitragFailed = true;
            refresh();
            co_return;
        }
        m_beitragBezahlt = fee->bezahlt;
        m_beitragJahr = fee->jahr;
        m_reminders.setPayment(fee->zahlungstag, fee->zahlungsmethode);
        refresh();
        checkPaymentReminder();
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        if (!shown)
            co_return;
        m_isLoadingBeitrag = false;
        m_beitragFailed = true;
        refresh();
        dashboardLog().error(QStringLiteral("Failed to load fee status: ") + error, dashboardTag);
    }
}

void MitgliedDashboard::checkPaymentReminder()
{
    if (const auto notice = m_reminders.checkPayment(AppLocalizations::of(this), Clock::now()))
        raise(*notice);
}

QCoro::Task<> MitgliedDashboard::loadAccountStatus()
{
    if (m_status != QLatin1String("neu"))
        co_return;
    StillShown shown(this);
    try {
        const QString number = m_mitgliedernummer;
        const ApiService::Map answer = co_await ApiService::instance().getAccountStatus(number);
        if (!shown || !ApiResult::isSuccess(answer))
            co_return;
        m_daysRemaining = int(ApiResult::integer(answer, "days_remaining").value_or(0));
        refresh();
    } catch (...) {
        dashboardLog().error(QStringLiteral("Failed to load account status: ")
                                 + exceptionText(std::current_exception()),
                             dashboardTag);
    }
}

void MitgliedDashboard::countTermine()
{
    // A tick is skipped while the previous count is still out.
    if (m_countingTermine)
        return;
    detach(loadPendingTerminCount(), "DASH");
}

QCoro::Task<> MitgliedDashboard::loadPendingTerminCount()
{
    StillShown shown(this);
    m_countingTermine = true;
    try {
        const TerminService::Map answer = co_await TerminService::instance().getMyTermine();
        if (!shown)
            co_return;
        m_countingTermine = false;
        // The client's failure answer keeps the count: a failure is no news about appointments.
        if (!ApiResult::isSuccess(answer))
            co_return;
        const AppLocalizations *texts = AppLocalizations::of(this);
        const int count = TermineAnswer::pendingCount(answer);
        const std::optional<DashboardReminders::Notice> rise =
            m_reminders.takePendingCount(count, texts);
        if (rise)
            raise(*rise);
        refresh();
        const TerminService::Map *termine = ApiResult::list(answer, "termine");
        if (termine) {
            for (const DashboardReminders::Notice &notice :
                 m_reminders.checkTermine(*termine, texts, Clock::now()))
                raise(notice);
        }
    } catch (...) {
        if (shown)
            m_countingTermine = false;
        dashboardLog().error(QStringLiteral("Failed to load pending termin count: ")
                                 + exceptionText(std::current_exception()),
                             dashboardTag);
    }
}

void MitgliedDashboard::raise(const DashboardReminders::Notice &notice)
{
    detach(
        NotificationService::instance().show(notice.title, notice.body, notice.id, notice.payload),
        "DASH");
}

// ---------------------------------------------------------------------------------------------
// Sections and dialogs

void MitgliedDashboard::selectSection(int section)
{
    if (section == Tickets)
        ticketsSectionBuilt();
    m_selectedSection = section;
    m_sections->setCurrentIndex(section);
    refresh();
}

void MitgliedDashboard::showOverview()
{
    stopTicketPolling();
    selectSection(Overview);
}

void MitgliedDashboard::showAppointments()
{
    stopTicketPolling();
    if (!m_calendar) {
        m_calendar = new MemberCalendarView(m_mitgliedernummer, m_calendarHolder);
        m_calendarHolder->layout()->addWidget(m_calendar);
    }
    selectSection(Appointments);
}

void MitgliedDashboard::showTickets()
{
    m_unreadTicketNotifications = 0;
    selectSection(Tickets);
    // Loads now and polls every 30 s while the section is shown.
    m_tickets->startPolling();
}

void MitgliedDashboard::showMembership()
{
    stopTicketPolling();
    selectSection(Membership);
}

void MitgliedDashboard::loadTickets()
{
    // The list is ready for when the section opens, though another section is shown.
    ticketsSectionBuilt()->reload();
}

void MitgliedDashboard::stopTicketPolling()
{
    if (m_tickets)
        m_tickets->stopPolling();
}

TicketsSection *MitgliedDashboard::ticketsSectionBuilt()
{
    if (!m_tickets) {
        m_tickets = new TicketsSection(m_mitgliedernummer, m_ticketsHolder);
        m_ticketsHolder->layout()->addWidget(m_tickets);
    }
    return m_tickets;
}

void MitgliedDashboard::openLiveChat()
{
    detach(showLiveChat(), "DASH");
}

QCoro::Task<> MitgliedDashboard::showLiveChat()
{
    StillShown shown(this);
    dashboardLog().info(
        QStringLiteral("Dashboard: Opening Live Chat for %1").arg(m_mitgliedernummer),
        dashboardTag);
    m_unreadMessages = 0;
    refresh();
    co_await runLiveChatDialog();
    if (!shown || !m_backgroundConversationId)
        co_return;
    // The dialog joined a conversation of its own; the badge listens on the dashboard's again.
    ChatService::instance().joinConversation(*m_backgroundConversationId);
    dashboardLog().info(QStringLiteral("Re-joined conversation %1 after dialog close")
                            .arg(*m_backgroundConversationId),
                        dashboardTag);
}

void MitgliedDashboard::openNotifications()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    // The fee-due entry goes once the fee is known to be paid.
    nav->showDialog(new DashboardNotificationsDialog(!m_beitragBezahlt));
}

void MitgliedDashboard::openProfile()
{
    detach(runProfileDialog(), "DASH");
}

void MitgliedDashboard::setCurrentEmail(const QString &email)
{
    m_currentEmail = email;
    refresh();
}

QCoro::Task<> MitgliedDashboard::runLiveChatDialog()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    LiveChatDialog *dialog = LiveChatDialog::openOn(*nav, m_mitgliedernummer, m_name);
    co_await RouteClosed::wait(dialog);
}

QCoro::Task<> MitgliedDashboard::runProfileDialog()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    MitgliedProfileDialog *dialog =
        MitgliedProfileDialog::show(*nav, m_name, m_mitgliedernummer, m_currentEmail, m_status);
    // The next opening shows the address the member changed to.
    connect(dialog, &MitgliedProfileDialog::emailChanged, this,
            &MitgliedDashboard::setCurrentEmail);
    co_await RouteClosed::wait(dialog);
}

void MitgliedDashboard::openPersonalDataDialog()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    PersonalDataDialog::show(*nav, m_name, m_mitgliedernummer);
}

void MitgliedDashboard::logout()
{
    if (m_signingOut)
        return;
    detach(signOut(), "DASH");
}

QCoro::Task<> MitgliedDashboard::signOut()
{
    StillShown shown(this);
    m_signingOut = true;
    dashboardLog().info(
        QStringLiteral("Dashboard: Logout initiated for %1").arg(m_mitgliedernummer), dashboardTag);
    try {
        co_await ApiService::instance().logout();
    } catch (...) {
        // The tokens are still on the device: the member stays signed in and is told so.
        const QString text = getUserFriendlyError(AppLocalizations::of(this),
                                                  std::current_exception(), dashboardTag);
        if (shown) {
            m_signingOut = false;
            Snackbar::showError(this, text);
        }
        co_return;
    }
    // The call's end goes out while the socket is still open.
    VoiceCallService::instance().endCall();
    ChatService::instance().disconnect();
    co_await BackgroundService::stopService();
    QString failure;
    const QStringList approvalKeys = {QString(SecureKeys::approvalToken),
                                      QString(SecureKeys::approvalMitgliedernummer)};
    for (const QString &key : approvalKeys) {
        try {
            co_await secureStorage.remove(key);
        } catch (...) {
            const std::exception_ptr error = std::current_exception();
            Console::line(QStringLiteral("[Dashboard] SecureStorage delete failed: ")
                          + exceptionText(error));
            if (failure.isEmpty())
                failure = getUserFriendlyError(AppLocalizations::of(this), error, dashboardTag);
        }
    }
    dashboardLog().info(
        QStringLiteral("Dashboard: Approval tokens cleared, redirecting to welcome"), dashboardTag);
    if (!shown)
        co_return;
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    auto *welcome = new WelcomeScreen;
    nav->replaceAll(welcome);
    if (!failure.isEmpty())
        Snackbar::showError(welcome, failure);
}

// ---------------------------------------------------------------------------------------------
// The page

QString MitgliedDashboard::greetingFor(const AppLocalizations *texts, int hour)
{
    if (!texts)
        return {};
    if (hour >= 6 && hour <= 10)
        return texts->goodMorning();
    if (hour >= 11 && hour <= 17)
        return texts->goodDay();
    if (hour >= 18 && hour <= 21)
        return texts->goodEvening();
    return texts->goodNight();
}

QString MitgliedDashboard::greeting() const
{
    return greetingFor(AppLocalizations::of(this), Clock::hour());
}

bool MitgliedDashboard::showsTrialWarning() const
{
    return m_status == QLatin1String("neu");
}

void MitgliedDashboard::buildPage()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    m_appBar = new MitgliedAppBar(this);
    connect(m_appBar, &MitgliedAppBar::homeRequested, this, &MitgliedDashboard::showOverview);
    connect(m_appBar, &MitgliedAppBar::calendarRequested, this,
            &MitgliedDashboard::showAppointments);
    connect(m_appBar, &MitgliedAppBar::ticketsRequested, this, &MitgliedDashboard::showTickets);
    connect(m_appBar, &MitgliedAppBar::chatRequested, this, &MitgliedDashboard::openLiveChat);
    connect(m_appBar, &MitgliedAppBar::notificationsRequested, this,
            &MitgliedDashboard::openNotifications);
    connect(m_appBar, &MitgliedAppBar::profileRequested, this, &MitgliedDashboard::openProfile);
    connect(m_appBar, &MitgliedAppBar::logoutRequested, this, &MitgliedDashboard::logout);
    page->addWidget(m_appBar);

    auto *content = new QWidget(this);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new TrialWarningBanner(content);
    m_banner->setVisible(showsTrialWarning());
    column->addWidget(m_banner);

    m_sections = new QStackedWidget(content);
    m_sections->addWidget(buildOverview());
    m_sections->addWidget(buildMembership());
    // The calendar and the tickets section are built when they first open (or a ticket notice
    // reloads the list): the page opens on the overview, and their lists and filters need not be
    // built before. Until then each has an empty holder in the stack.
    for (QWidget **holder : {&m_calendarHolder, &m_ticketsHolder}) {
        *holder = new QWidget(m_sections);
        auto *holderLayout = new QVBoxLayout(*holder);
        holderLayout->setContentsMargins(0, 0, 0, 0);
        m_sections->addWidget(*holder);
    }
    column->addWidget(m_sections, 1);

    // The April meadow is drawn over the content, not behind it.
    m_season = new SeasonalBackground(content, false, this);
    // The trial warning stays readable: the meadow's sky over its amber left the white text
    // nearly invisible.
    m_season->keepClear(m_banner);
    page->addWidget(m_season, 1);
    page->addWidget(new LegalFooter(this));
    refreshSeason();
}

QWidget *MitgliedDashboard::buildOverview()
{
    auto *overview = new QWidget(m_sections);
    auto *column = new QVBoxLayout(overview);
    column->setContentsMargins(16, 16, 16, 16);
    m_welcomeCard = new WelcomeCard(m_name, overview);
    column->addWidget(m_welcomeCard);
    m_membershipButton = new QPushButton(overview);
    Theme::styleButton(m_membershipButton, Theme::ButtonRole::Text);
    connect(m_membershipButton, &QPushButton::clicked, this, &MitgliedDashboard::showMembership);
    column->addWidget(m_membershipButton, 0, Qt::AlignLeft);
    column->addStretch();
    return overview;
}

QWidget *MitgliedDashboard::buildMembership()
{
    auto *membership = new QWidget(m_sections);
    auto *column = new QVBoxLayout(membership);
    column->setContentsMargins(16, 16, 16, 16);
    m_membershipTitle = PlainText::label(QString(), membership);
    m_membershipTitle->setFont(Theme::font(1.4, QFont::Bold));
    m_membershipText = PlainText::label(QString(), membership);
    m_membershipText->setWordWrap(true);
    m_personalDataCard = new PersonalDataCard(membership);
    connect(m_personalDataCard, &PersonalDataCard::editRequested, this,
            &MitgliedDashboard::openPersonalDataDialog);
    m_beitragCard = new BeitragCard(membership);
    column->addWidget(m_membershipTitle);
    column->addWidget(m_membershipText);
    column->addWidget(m_personalDataCard);
    column->addWidget(m_beitragCard);
    column->addStretch();
    return membership;
}

void MitgliedDashboard::retranslate()
{
    const AppLocalizations *texts = AppLocalizations::of(this);
    if (!texts)
        return;
    m_appBar->retranslate();
    m_banner->retranslate();
    m_welcomeCard->retranslate();
    m_personalDataCard->retranslate();
    m_beitragCard->retranslate();
    m_membershipButton->setText(texts->myMembership());
    m_membershipButton->setAccessibleName(texts->myMembership());
    m_membershipTitle->setText(texts->myMembership());
    m_membershipText->setText(texts->managePersonalDataAndFee());
    if (m_tickets)
        m_tickets->retranslate();
    if (m_calendar)
        m_calendar->retranslate();
    refresh();
}

void MitgliedDashboard::refresh()
{
    m_appBar->setUnreadChatCount(m_unreadMessages);
    m_appBar->setUnreadTicketCount(m_unreadTicketNotifications);
    m_appBar->setPendingTerminCount(m_reminders.pendingCount());
    m_banner->setVisible(showsTrialWarning());
    m_banner->setDaysRemaining(m_daysRemaining);
    m_welcomeCard->refreshGreeting();
    m_beitragCard->setYear(m_beitragJahr);
    m_beitragCard->setState(m_isLoadingBeitrag ? BeitragCard::State::Loading
                            : m_beitragFailed  ? BeitragCard::State::Failed
                            : m_beitragBezahlt ? BeitragCard::State::Paid
                                               : BeitragCard::State::Pending);
    Q_EMIT stateChanged();
}

void MitgliedDashboard::showState(const Shown &shown)
{
    m_daysRemaining = shown.daysRemaining;
    m_unreadMessages = shown.unreadMessages;
    m_unreadTicketNotifications = shown.unreadTicketNotifications;
    m_reminders.takePendingCount(shown.pendingTerminCount, nullptr);
    m_isLoadingBeitrag = shown.fee == Shown::Fee::Loading;
    m_beitragBezahlt = shown.fee == Shown::Fee::Paid;
    m_beitragFailed = shown.fee == Shown::Fee::Failed;
    if (shown.section == Appointments)
        showAppointments();
    else
        selectSection(shown.section);
}

void MitgliedDashboard::refreshSeason()
{
    m_season->refresh();
    m_appBar->refreshSeason();
}

void MitgliedDashboard::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    refreshSeason();
    refresh();
}
