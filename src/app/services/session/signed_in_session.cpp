#include "services/session/signed_in_session.h"

#include "l10n/app_localizations.h"
#include "services/api/api_service.h"
#include "services/api/beitrag_status.h"
#include "services/appointments/termin_service.h"
#include "services/appointments/termine_answer.h"
#include "services/calls/call_coordinator.h"
#include "services/calls/voice_call_service.h"
#include "services/chat/chat_message.h"
#include "services/chat/chat_service.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/diagnostics/diagnostic_service.h"
#include "services/diagnostics/security_event_reporter.h"
#include "services/net/api_result.h"
#include "services/platform/app_version.h"
#include "services/platform/platform_registry.h"
#include "services/platform/preferences_store.h"
#include "services/session/heartbeat_service.h"
#include "services/session/notification_service.h"
#include "services/session/ntfy_service.h"
#include "services/session/ticket_notification_service.h"
#include "utils/app_timer.h"
#include "utils/clock.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"

#include <QTimer>

namespace {

const QString sessionTag = QStringLiteral("DASH");

LoggerService &sessionLog()
{
    return LoggerService::instance();
}

} // namespace

SignedInSession::SignedInSession(LoginMember member, Mode mode, QObject *parent)
    : QObject(parent)
    , m_member(std::move(member))
    , m_mode(mode)
    , m_currentEmail(m_member.email)
    , m_beitragJahr(Clock::today().year())
{
    ChatService &chat = ChatService::instance();
    m_calls = std::make_unique<CallCoordinator>(chat, VoiceCallService::instance(), chat);
}

SignedInSession::~SignedInSession()
{
    stop();
}

// ---------------------------------------------------------------------------------------------
// Starting and stopping

void SignedInSession::start()
{
    if (m_started || m_mode == Mode::Still)
        return;
    m_started = true;
    m_subscriptions.append(connect(&AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                                   &SignedInSession::onLifecycle));
    sessionLog().info(QStringLiteral("Dashboard: Loaded for %1 (%2)")
                          .arg(m_member.mitgliedernummer, m_member.name),
                      sessionTag);

    ChatService &chat = ChatService::instance();
    m_subscriptions.append(
        connect(&chat, &ChatService::messageStream, this, &SignedInSession::onMessage));
    m_subscriptions.append(
        connect(&chat, &ChatService::connectionStream, this, &SignedInSession::onConnection));
    m_subscriptions.append(connect(&TicketNotificationService::instance(),
                                   &TicketNotificationService::notificationStream, this,
                                   &SignedInSession::onTicketNotices));

    DiagnosticService::instance().setUser(QStringLiteral("mitglied"));
    handNotificationTexts();
    startTimers();

    // The requests and connections go out once the queued events are handled, the first frame
    // of the page that shows the session among them: nothing on it waits for an answer (the
    // counts start at nought, the fee shows on its own section), and setting up a dozen requests
    // and their clients would only hold the frame back. A timer object, not
    // QTimer::singleShot(0), which would queue the call ahead of the frame.
    auto *afterFrame = new QTimer(this);
    afterFrame->setSingleShot(true);
    connect(afterFrame, &QTimer::timeout, this, [this, afterFrame] {
        afterFrame->deleteLater();
        if (isRunning())
            startRequests();
    });
    afterFrame->start(0);
}

void SignedInSession::startRequests()
{
    detach(loadBeitragStatus(), "DASH");
    detach(loadAccountStatus(), "DASH");
    detach(connectWebSocket(), "DASH");
    HeartbeatService::instance(ApiService::instance()).start(m_member.mitgliedernummer);
    detach(TicketNotificationService::instance().start(m_member.mitgliedernummer), "DASH");
    NtfyService::instance().start(m_member.mitgliedernummer);
    detach(startLogUpload(), "DASH");
    updateDeviceData();
    countTermine();
    writeNotificationPreferences();
}

void SignedInSession::stop()
{
    if (!m_started || m_stopped)
        return;
    m_stopped = true;
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    // No call keeps the microphone once the session is over, and no call frame reaches it.
    m_calls->shutDown();
    stopTimers();
    HeartbeatService::instance(ApiService::instance()).stop();
    TicketNotificationService::instance().stop();
    NtfyService::instance().stop();
    LoggerService::instance().stopUpload();
}

void SignedInSession::handNotificationTexts()
{
    const AppLocalizations *texts = AppLocalizations::of(nullptr);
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

void SignedInSession::writeNotificationPreferences()
{
    const AppLocalizations *texts = AppLocalizations::of(nullptr);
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

void SignedInSession::pushLogBuffer()
{
    if (m_mode == Mode::Still)
        return;
    detach(LoggerService::instance().pushToServer(m_member.mitgliedernummer), "DASH");
}

// ---------------------------------------------------------------------------------------------
// The chat and the support conversation

QCoro::Task<> SignedInSession::connectWebSocket()
{
    QPointer<SignedInSession> self(this);
    const QString number = m_member.mitgliedernummer;
    const bool connected = co_await ChatService::instance().connect(number);
    sessionLog().info(QStringLiteral("WebSocket connected at login: %1")
                          .arg(connected ? QStringLiteral("true") : QStringLiteral("false")),
                      sessionTag);
    if (!self || !self->isRunning())
        co_return;
    if (!connected) {
        // A late answer or a reconnection brings the connection; join then.
        m_joinOnConnection = true;
        co_return;
    }
    co_await joinSupportConversation();
}

void SignedInSession::onConnection(bool connected)
{
    if (!connected || !m_joinOnConnection || m_joining)
        return;
    m_joinOnConnection = false;
    detach(joinSupportConversation(), "DASH");
}

QCoro::Task<> SignedInSession::joinSupportConversation()
{
    QPointer<SignedInSession> self(this);
    m_joining = true;
    try {
        const QString number = m_member.mitgliedernummer;
        const ApiService::Map answer = co_await ApiService::instance().startChat(number);
        if (!self || !self->isRunning())
            co_return;
        m_joining = false;
        if (!ApiResult::isSuccess(answer))
            co_return;
        const std::optional<qint64> id = ApiResult::integer(answer, "conversation_id");
        if (!id)
            co_return;
        m_supportConversationId = id;
        ChatService::instance().joinConversation(*id);
        sessionLog().info(QStringLiteral("Background joined conversation %1").arg(*id), sessionTag);
        Q_EMIT changed();
    } catch (...) {
        if (self)
            m_joining = false;
        sessionLog().error(QStringLiteral("Failed to join background conversation: ")
                               + exceptionText(std::current_exception()),
                           sessionTag);
    }
}

void SignedInSession::rejoinSupportConversation()
{
    if (!isRunning() || !m_supportConversationId)
        return;
    ChatService::instance().joinConversation(*m_supportConversationId);
    sessionLog().info(QStringLiteral("Re-joined conversation %1 after dialog close")
                          .arg(*m_supportConversationId),
                      sessionTag);
}

void SignedInSession::onMessage(const ChatMessage &message)
{
    // The member's own messages (echoes of what they sent) are nothing new to them.
    if (message.isOwn)
        return;
    ++m_unreadMessages;
    Q_EMIT changed();
    sessionLog().info(
        QStringLiteral("New message received, unread count: %1").arg(m_unreadMessages), sessionTag);
}

void SignedInSession::clearUnreadMessages()
{
    m_unreadMessages = 0;
    Q_EMIT changed();
}

void SignedInSession::setCurrentEmail(const QString &email)
{
    m_currentEmail = email;
    Q_EMIT changed();
}

// ---------------------------------------------------------------------------------------------
// Ticket notices, the log upload, device data

void SignedInSession::onTicketNotices(int count)
{
    m_unreadTicketNotifications += count;
    Q_EMIT changed();
    sessionLog().info(QStringLiteral("New ticket notifications: %1, total unread: %2")
                          .arg(count)
                          .arg(m_unreadTicketNotifications),
                      sessionTag);
    Q_EMIT ticketNotices(count);
}

void SignedInSession::clearUnreadTicketNotifications()
{
    m_unreadTicketNotifications = 0;
    Q_EMIT changed();
}

QCoro::Task<> SignedInSession::startLogUpload()
{
    std::shared_ptr<AppVersion> source = PlatformRegistry::instance().find<AppVersion>();
    if (!source)
        co_return;
    QPointer<SignedInSession> self(this);
    const QString number = m_member.mitgliedernummer;
    const QString version = co_await source->version();
    LoggerService &logger = LoggerService::instance();
    // A session stopped meanwhile has stopped the upload; it is not started again.
    if (!self || !self->isRunning())
        co_return;
    logger.startUpload(number, version);
    SecurityEventReporter::StartOptions options;
    options.mitgliedernummer = number;
    const QString deviceId = logger.deviceId().value_or(QStringLiteral("unknown"));
    co_await SecurityEventReporter::instance().start(version, deviceId, options);
}

void SignedInSession::updateDeviceData()
{
    detach(DeviceKeyService::instance().updateExtendedData(), "DASH");
}

// ---------------------------------------------------------------------------------------------
// Pause, resume and the periodic timers

void SignedInSession::onLifecycle(AppLifecycle::State state)
{
    if (state == AppLifecycle::State::Paused) {
        stopTimers();
        Q_EMIT paused();
        Console::line(QStringLiteral(
            "[Dashboard] App paused - UI timers stopped (notifications still active)"));
        return;
    }
    // Only the appointment count runs at once; the device data and the payment day wait for
    // their next period, so restoring the window sends neither.
    countTermine();
    startTimers();
    Q_EMIT resumed();
    Console::line(QStringLiteral("[Dashboard] App resumed - UI timers restarted"));
}

void SignedInSession::startTimers()
{
    startPeriodic(m_deviceDataTimer, deviceDataInterval, &SignedInSession::updateDeviceData);
    startPeriodic(m_terminCountTimer, terminCountInterval, &SignedInSession::countTermine);
    // The first payment check follows the fee status.
    startPeriodic(m_paymentCheckTimer, paymentCheckInterval,
                  &SignedInSession::checkPaymentReminder);
}

void SignedInSession::stopTimers()
{
    stopPeriodic(m_terminCountTimer);
    stopPeriodic(m_deviceDataTimer);
    stopPeriodic(m_paymentCheckTimer);
}

void SignedInSession::startPeriodic(QPointer<AppTimer> &slot, std::chrono::milliseconds interval,
                                    void (SignedInSession::*tick)())
{
    // Never two of one kind: a running timer of the same kind goes first.
    stopPeriodic(slot);
    AppTimer *timer = AppTimer::create(this);
    connect(timer, &AppTimer::timeout, this, tick);
    timer->start(interval);
    slot = timer;
}

void SignedInSession::stopPeriodic(QPointer<AppTimer> &timer)
{
    if (timer) {
        timer->stop();
        timer->deleteLater();
    }
    timer = nullptr;
}

bool SignedInSession::isTerminCountRunning() const
{
    return m_terminCountTimer && m_terminCountTimer->isActive();
}

bool SignedInSession::isDeviceDataRunning() const
{
    return m_deviceDataTimer && m_deviceDataTimer->isActive();
}

bool SignedInSession::isPaymentCheckRunning() const
{
    return m_paymentCheckTimer && m_paymentCheckTimer->isActive();
}

// ---------------------------------------------------------------------------------------------
// Fee, account status and appointments

QCoro::Task<> SignedInSession::loadBeitragStatus()
{
    QPointer<SignedInSession> self(this);
    try {
        const QString number = m_member.mitgliedernummer;
        const ApiService::Map answer = co_await ApiService::instance().getProfile(number);
        if (!self || !self->isRunning())
            co_return;
        const std::optional<BeitragStatus> status =
            BeitragStatus::fromProfile(answer, Clock::today().year());
        if (!status) {
            m_fee = Fee::Failed;
            Q_EMIT changed();
            co_return;
        }
        m_fee = status->bezahlt ? Fee::Paid : Fee::Pending;
        m_beitragJahr = status->jahr;
        m_reminders.setPayment(status->zahlungstag, status->zahlungsmethode);
        Q_EMIT changed();
        checkPaymentReminder();
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        if (!self || !self->isRunning())
            co_return;
        m_fee = Fee::Failed;
        Q_EMIT changed();
        sessionLog().error(QStringLiteral("Failed to load fee status: ") + error, sessionTag);
    }
}

void SignedInSession::checkPaymentReminder()
{
    if (const auto notice = m_reminders.checkPayment(AppLocalizations::of(nullptr), Clock::now()))
        raise(*notice);
}

QCoro::Task<> SignedInSession::loadAccountStatus()
{
    if (!isNewAccount())
        co_return;
    QPointer<SignedInSession> self(this);
    try {
        const QString number = m_member.mitgliedernummer;
        const ApiService::Map answer = co_await ApiService::instance().getAccountStatus(number);
        if (!self || !self->isRunning() || !ApiResult::isSuccess(answer))
            co_return;
        m_daysRemaining = int(ApiResult::integer(answer, "days_remaining").value_or(0));
        Q_EMIT changed();
    } catch (...) {
        sessionLog().error(QStringLiteral("Failed to load account status: ")
                               + exceptionText(std::current_exception()),
                           sessionTag);
    }
}

void SignedInSession::countTermine()
{
    // A tick is skipped while the previous count is still out.
    if (m_countingTermine)
        return;
    detach(loadPendingTerminCount(), "DASH");
}

QCoro::Task<> SignedInSession::loadPendingTerminCount()
{
    QPointer<SignedInSession> self(this);
    m_countingTermine = true;
    try {
        const TerminService::Map answer = co_await TerminService::instance().getMyTermine();
        if (!self || !self->isRunning())
            co_return;
        m_countingTermine = false;
        // The client's failure answer keeps the count: a failure is no news about appointments.
        if (!ApiResult::isSuccess(answer))
            co_return;
        const AppLocalizations *texts = AppLocalizations::of(nullptr);
        const int count = TermineAnswer::pendingCount(answer);
        const std::optional<DashboardReminders::Notice> rise =
            m_reminders.takePendingCount(count, texts);
        if (rise)
            raise(*rise);
        Q_EMIT changed();
        const TerminService::Map *termine = ApiResult::list(answer, "termine");
        if (termine) {
            for (const DashboardReminders::Notice &notice :
                 m_reminders.checkTermine(*termine, texts, Clock::now()))
                raise(notice);
        }
    } catch (...) {
        if (self)
            m_countingTermine = false;
        sessionLog().error(QStringLiteral("Failed to load pending termin count: ")
                               + exceptionText(std::current_exception()),
                           sessionTag);
    }
}

void SignedInSession::raise(const DashboardReminders::Notice &notice)
{
    detach(
        NotificationService::instance().show(notice.title, notice.body, notice.id, notice.payload),
        "DASH");
}

// ---------------------------------------------------------------------------------------------
// A still session's state

void SignedInSession::showState(const Shown &shown)
{
    if (m_mode != Mode::Still)
        return;
    m_daysRemaining = shown.daysRemaining;
    m_unreadMessages = shown.unreadMessages;
    m_unreadTicketNotifications = shown.unreadTicketNotifications;
    m_reminders.takePendingCount(shown.pendingTerminCount, nullptr);
    m_fee = shown.fee;
    Q_EMIT changed();
}
