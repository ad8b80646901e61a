#include "app/member_session_root.h"

#include "l10n/app_localizations.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/api/api_service.h"
#include "services/calls/call_coordinator.h"
#include "services/chat/chat_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/core/user_friendly_error.h"
#include "services/session/background_service.h"
#include "services/session/signed_in_session.h"
#include "utils/console.h"
#include "utils/coro/detach.h"
#include "utils/exception_text.h"
#include "utils/first_paint_probe.h"
#include "utils/service_holder.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"

#include <exception>

namespace {

const QString sessionRootTag = QStringLiteral("DASH");

} // namespace

MemberSessionRoot &MemberSessionRoot::instance()
{
    static MemberSessionRoot root;
    // A session left behind goes before what it drives and listens to.
    static const bool held = ServiceHolder::enter(
        QStringLiteral("MemberSessionRoot"),
        {QStringLiteral("VoiceCallService"), QStringLiteral("ChatService"),
         QStringLiteral("HeartbeatService"), QStringLiteral("TicketNotificationService"),
         QStringLiteral("NtfyService"), QStringLiteral("NotificationService"),
         QStringLiteral("TerminService"), QStringLiteral("UpdateService"),
         QStringLiteral("DiagnosticService"), QStringLiteral("SecurityEventReporter"),
         QStringLiteral("ApiService"), QStringLiteral("LoggerService")},
        [] { root.dropForTests(); });
    Q_UNUSED(held);
    return root;
}

MitgliedDashboard *MemberSessionRoot::signIn(Navigator &navigator, const LoginMember &member)
{
    dropSession();
    m_signingOut = false;
    m_session = new SignedInSession(member);
    auto *dashboard = new MitgliedDashboard(*m_session);
    FirstPaintProbe::watch(dashboard);
    navigator.replaceAll(dashboard);
    m_session->start();
    return dashboard;
}

void MemberSessionRoot::signOut(Navigator *navigator)
{
    if (m_signingOut || !m_session)
        return;
    m_signingOut = true;
    detach(runSignOut(QPointer<Navigator>(navigator)), "DASH");
}

QCoro::Task<> MemberSessionRoot::runSignOut(QPointer<Navigator> navigator)
{
    QPointer<SignedInSession> session = m_session;
    LoggerService &log = LoggerService::instance();
    log.info(QStringLiteral("Dashboard: Logout initiated for %1").arg(session->mitgliedernummer()),
             sessionRootTag);
    std::exception_ptr kept;
    try {
        co_await ApiService::instance().logout();
    } catch (...) {
        kept = std::current_exception();
    }
    if (kept) {
        // The tokens are still on the device: the member stays signed in and is told so.
        m_signingOut = false;
        const QString text =
            getUserFriendlyError(AppLocalizations::of(nullptr), kept, sessionRootTag);
        if (navigator && navigator->top())
            Snackbar::showError(navigator->top(), text);
        co_return;
    }
    // The call's end goes out while the socket is still open.
    if (session && session->calls().callState() != CallState::idle)
        session->calls().endCall();
    ChatService::instance().disconnect();
    co_await BackgroundService::stopService();
    QString failure;
    const QStringList approvalKeys = {QString(SecureKeys::approvalToken),
                                      QString(SecureKeys::approvalMitgliedernummer)};
    for (const QString &key : approvalKeys) {
        std::exception_ptr error;
        try {
            co_await secureStorage.remove(key);
        } catch (...) {
            error = std::current_exception();
        }
        if (!error)
            continue;
        Console::line(QStringLiteral("[Dashboard] SecureStorage delete failed: ")
                      + exceptionText(error));
        if (failure.isEmpty())
            failure = getUserFriendlyError(AppLocalizations::of(nullptr), error, sessionRootTag);
    }
    log.info(QStringLiteral("Dashboard: Approval tokens cleared, redirecting to welcome"),
             sessionRootTag);
    if (navigator) {
        auto *welcome = new WelcomeScreen;
        navigator->replaceAll(welcome);
        if (!failure.isEmpty())
            Snackbar::showError(welcome, failure);
    }
    // A sign-in meanwhile has a session of its own.
    if (m_session == session)
        dropSession();
    m_signingOut = false;
}

void MemberSessionRoot::dropSession()
{
    SignedInSession *session = m_session;
    m_session = nullptr;
    if (!session)
        return;
    session->stop();
    // After the pages that show it, which the navigator deletes later too.
    session->deleteLater();
}

void MemberSessionRoot::dropForTests()
{
    SignedInSession *session = m_session;
    m_session = nullptr;
    m_signingOut = false;
    // At once: what the next test starts is not this session's to end.
    delete session;
}
