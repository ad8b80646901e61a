#pragma once

#include "services/api/login_member.h"
#include "services/platform/app_lifecycle.h"
#include "services/session/dashboard_reminders.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppTimer;
class CallCoordinator;
struct ChatMessage;

// The signed-in member's runtime, from the sign-in to the logout: it starts and stops the
// session services (heartbeat, ticket notices, push, log upload, the security reporter's member
// start, the device data every 300 s), connects the chat and joins the member's support
// conversation in the background, runs the periodic counts and reminders with the pause and
// resume of the app, and holds what the dashboard shows (counts, fee, days left) as typed state
// with one change signal. It owns the member's call coordinator.
//
// The app root makes it when a member signs in and drops it at logout. The page shows it and
// forwards the member's actions; nothing of it depends on a page being shown.
class SignedInSession : public QObject
{
    Q_OBJECT
public:
    // Whether the session runs. A still session runs nothing and holds what it is shown (the
    // gallery's dashboards).
    enum class Mode { Run, Still };
    enum class Fee { Loading, Paid, Pending, Failed };

    static constexpr std::chrono::milliseconds terminCountInterval{60'000};
    static constexpr std::chrono::milliseconds deviceDataInterval{300'000};
    static constexpr std::chrono::milliseconds paymentCheckInterval{3'600'000};
    static constexpr int initialDaysRemaining = 30;

    explicit SignedInSession(LoginMember member, Mode mode = Mode::Run, QObject *parent = nullptr);
    ~SignedInSession() override;

    // Starts the session: its subscriptions and timers now, its requests and connections once
    // the events queued now (the first frame of the page that shows it) are handled. Once.
    void start();
    // What closing the dashboard stops: the subscriptions, the timers, the heartbeat, the
    // ticket notices, the push and the log upload; a running call ends. The chat connection
    // stays (logout closes it) and so does the security reporter. Once.
    void stop();
    bool isRunning() const { return m_started && !m_stopped; }
    Mode mode() const { return m_mode; }

    const LoginMember &member() const { return m_member; }
    QString name() const { return m_member.name; }
    QString mitgliedernummer() const { return m_member.mitgliedernummer; }
    QString email() const { return m_member.email; }
    QString status() const { return m_member.status; }
    // A new, unverified account: it shows the trial warning with the days left.
    bool isNewAccount() const { return m_member.status == QLatin1String("neu"); }

    // The address the profile dialog shows; a change there replaces it.
    QString currentEmail() const { return m_currentEmail; }
    void setCurrentEmail(const QString &email);

    int unreadMessages() const { return m_unreadMessages; }
    void clearUnreadMessages();
    int unreadTicketNotifications() const { return m_unreadTicketNotifications; }
    void clearUnreadTicketNotifications();
    int pendingTerminCount() const { return m_reminders.pendingCount(); }
    int daysRemaining() const { return m_daysRemaining; }
    Fee fee() const { return m_fee; }
    int beitragJahr() const { return m_beitragJahr; }
    // The member's support conversation, once start.php named it.
    std::optional<qint64> supportConversationId() const { return m_supportConversationId; }

    bool isTerminCountRunning() const;
    bool isDeviceDataRunning() const;
    bool isPaymentCheckRunning() const;

    CallCoordinator &calls() const { return *m_calls; }

    // The live chat has closed: its own join may have replaced the session's, so the support
    // conversation is joined again (when it is known).
    void rejoinSupportConversation();
    // Once after the update check: the whole log buffer goes to the server.
    void pushLogBuffer();

    // What a still session shows.
    struct Shown
    {
        int daysRemaining = initialDaysRemaining;
        int unreadMessages = 0;
        int unreadTicketNotifications = 0;
        int pendingTerminCount = 0;
        Fee fee = Fee::Loading;
    };
    void showState(const Shown &shown);

Q_SIGNALS:
    // Any of the state above changed.
    void changed();
    // Ticket notices came in (the ticket list reloads, whatever section is shown).
    void ticketNotices(int count);
    // The app was hidden or shown again; the page's own timers follow.
    void paused();
    void resumed();

private:
    void startRequests();
    void handNotificationTexts();
    void writeNotificationPreferences();
    QCoro::Task<> connectWebSocket();
    QCoro::Task<> joinSupportConversation();
    QCoro::Task<> startLogUpload();
    QCoro::Task<> loadBeitragStatus();
    QCoro::Task<> loadAccountStatus();
    QCoro::Task<> loadPendingTerminCount();
    void onMessage(const ChatMessage &message);
    void onConnection(bool connected);
    void onTicketNotices(int count);
    void onLifecycle(AppLifecycle::State state);
    void countTermine();
    void checkPaymentReminder();
    void updateDeviceData();
    void raise(const DashboardReminders::Notice &notice);
    void startTimers();
    void stopTimers();
    void startPeriodic(QPointer<AppTimer> &slot, std::chrono::milliseconds interval,
                       void (SignedInSession::*tick)());
    static void stopPeriodic(QPointer<AppTimer> &timer);

    LoginMember m_member;
    Mode m_mode;
    std::unique_ptr<CallCoordinator> m_calls;

    QString m_currentEmail;
    int m_unreadMessages = 0;
    int m_unreadTicketNotifications = 0;
    int m_daysRemaining = initialDaysRemaining;
    Fee m_fee = Fee::Loading;
    int m_beitragJahr = 0;
    std::optional<qint64> m_supportConversationId;
    DashboardReminders m_reminders;

    bool m_started = false;
    bool m_stopped = false;
    // connect() said false: the support conversation is joined at the next connection.
    bool m_joinOnConnection = false;
    bool m_joining = false;
    bool m_countingTermine = false;

    QPointer<AppTimer> m_terminCountTimer;
    QPointer<AppTimer> m_deviceDataTimer;
    QPointer<AppTimer> m_paymentCheckTimer;
    // The chat, ticket-notice and lifecycle connections.
    QList<QMetaObject::Connection> m_subscriptions;
};
