#pragma once

#include "screens/dashboard/dashboard_reminders.h"
#include "services/calls/call_state.h"
#include "services/chat/call_offer_event.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/peer_connection_states.h"
#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>

class BeitragCard;
class MitgliedAppBar;
class PersonalDataCard;
class AppLocalizations;
class AppTimer;
struct ChatMessage;
class MemberCalendarView;
class NativeCallScreen;
class QLabel;
class QPushButton;
class QStackedWidget;
class SeasonalBackground;
class TicketsSection;
class TrialWarningBanner;
class WelcomeCard;

// The signed-in member's home, and the owner of the member's session while it is shown: it
// starts the session services (heartbeat, ticket notices, push, log upload), connects the chat
// and joins the member's support conversation in the background, keeps the badges' counts,
// raises the fee and appointment reminders, and shows one of its sections under the member's
// app bar. Closing it stops the session services; logout closes the chat and leads to the
// welcome page.
class MitgliedDashboard : public Page
{
    Q_OBJECT
public:
    enum Section { Overview = 0, Membership = 1, Appointments = 2, Tickets = 3 };

    // What the page opens that lives elsewhere; tests and the gallery replace them.
    struct Hooks
    {
        // The update check after the page has shown (checkAndShowUpdateDialog).
        std::function<QCoro::Task<>(QWidget *context)> updateCheck;
    };
    static Hooks &hooks();
    static void resetHooks();

    // Whether the page runs the member's session. The gallery shows pages that run nothing.
    enum class Session { Run, Still };

    static constexpr std::chrono::milliseconds updateCheckDelay{500};
    static constexpr std::chrono::milliseconds terminCountInterval{60'000};
    static constexpr std::chrono::milliseconds deviceDataInterval{300'000};
    static constexpr std::chrono::milliseconds paymentCheckInterval{3'600'000};
    static constexpr int initialDaysRemaining = 30;
    static constexpr std::chrono::milliseconds callClockStep{1000};

    MitgliedDashboard(QString name, QString mitgliedernummer, QString email, QString status,
                      QWidget *parent = nullptr);
    MitgliedDashboard(QString name, QString mitgliedernummer, QString email, QString status,
                      Session session, QWidget *parent = nullptr);
    ~MitgliedDashboard() override;

    QString name() const { return m_name; }
    QString mitgliedernummer() const { return m_mitgliedernummer; }
    QString email() const { return m_email; }
    QString status() const { return m_status; }
    QString currentEmail() const { return m_currentEmail; }

    // There is nothing to go back to: sign-in and welcome pages are gone.
    bool mayPop() override { return false; }

    // The greeting key's text for a local hour: morning 6–10, day 11–17, evening 18–21, else
    // night.
    static QString greetingFor(const AppLocalizations *texts, int hour);
    QString greeting() const;

    // State, for the badges, the cards and tests.
    int selectedSection() const { return m_selectedSection; }
    int unreadMessages() const { return m_unreadMessages; }
    int unreadTicketNotifications() const { return m_unreadTicketNotifications; }
    int pendingTerminCount() const { return m_reminders.pendingCount(); }
    int daysRemaining() const { return m_daysRemaining; }
    bool showsTrialWarning() const;
    bool isLoadingBeitrag() const { return m_isLoadingBeitrag; }
    bool beitragBezahlt() const { return m_beitragBezahlt; }
    bool beitragFailed() const { return m_beitragFailed; }
    int beitragJahr() const { return m_beitragJahr; }
    std::optional<qint64> backgroundConversationId() const { return m_backgroundConversationId; }
    bool isTerminCountRunning() const;
    bool isDeviceDataRunning() const;
    bool isPaymentCheckRunning() const;

    // Calls: the ringing page of the offer shown now, the active voice-call page, and the call
    // clock of the accepted call.
    NativeCallScreen *ringingPage() const;
    NativeCallScreen *activeCallPage() const;
    std::chrono::seconds callDuration() const { return m_callDuration; }
    bool isCallClockRunning() const;
    // The quality word the active call page shows for an ICE connection state.
    static QString mapIceQuality(std::optional<IceConnectionState> state);

    MitgliedAppBar *appBar() const { return m_appBar; }
    TrialWarningBanner *banner() const { return m_banner; }
    WelcomeCard *welcomeCard() const { return m_welcomeCard; }
    PersonalDataCard *personalDataCard() const { return m_personalDataCard; }
    BeitragCard *beitragCard() const { return m_beitragCard; }
    SeasonalBackground *season() const { return m_season; }
    TicketsSection *ticketsSection() const { return m_tickets; }
    // Made when the appointments section is first shown.
    MemberCalendarView *calendarView() const { return m_calendar; }
    QStackedWidget *sections() const { return m_sections; }
    QPushButton *membershipButton() const { return m_membershipButton; }

    void retranslate() override;

    // A state for a page that runs no session (the gallery).
    struct Shown
    {
        enum class Fee { Loading, Paid, Pending, Failed };
        int daysRemaining = initialDaysRemaining;
        int unreadMessages = 0;
        int unreadTicketNotifications = 0;
        int pendingTerminCount = 0;
        Fee fee = Fee::Loading;
        int section = Overview;
    };
    void showState(const Shown &shown);

public Q_SLOTS:
    // The app bar's actions.
    void showOverview();
    void showAppointments();
    void showTickets();
    // The overview's "Meine Mitgliedschaft" button.
    void showMembership();
    void openLiveChat();
    void openNotifications();
    void openProfile();
    void logout();

    // The profile dialog reports a changed address; it shows the next time it opens.
    void setCurrentEmail(const QString &email);

Q_SIGNALS:
    // The state behind the app bar, banner or cards changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Opening and closing the session.
    void startSession();
    // The session's first requests, connections and services, after the page's first frame.
    void startSessionRequests();
    void dispose();
    void handNotificationTexts();
    // The notice texts in the preferences, for a background connection.
    void writeNotificationPreferences();
    QCoro::Task<> checkForUpdates();
    QCoro::Task<> connectWebSocket();
    QCoro::Task<> joinBackgroundConversation();
    QCoro::Task<> startLogUpload();
    void onMessage(const ChatMessage &message);
    void onCallOffer(const CallOfferEvent &offer);
    void onCallState(CallState state);

    // Incoming calls.
    void handleIncomingCall(const CallOfferEvent &offer);
    void rejectIncomingCall(const CallOfferEvent &offer, NativeCallScreen *page);
    void acceptIncomingCall(const CallOfferEvent &offer, NativeCallScreen *page);
    QCoro::Task<> acceptCall(CallOfferEvent offer, QPointer<NativeCallScreen> page);
    void showAcceptFailure();
    NativeCallScreen *buildActiveCallScreen(const QString &callerName);
    void refreshActiveCall();
    void startCallClock();
    void stopCallClock();
    static void closeCallPage(QWidget *page);
    void onTicketNotices(int count);
    void onConnection(bool connected);
    void onLifecycle(AppLifecycle::State state);

    // Fee, account status and appointment counts.
    QCoro::Task<> loadBeitragStatus();
    QCoro::Task<> loadAccountStatus();
    void countTermine();
    QCoro::Task<> loadPendingTerminCount();
    void checkPaymentReminder();
    void raise(const DashboardReminders::Notice &notice);
    void updateDeviceData();
    AppTimer *startPeriodic(std::chrono::milliseconds interval, void (MitgliedDashboard::*tick)());
    static void stopPeriodic(QPointer<AppTimer> &timer);

    // The sections and dialogs.
    void selectSection(int section);
    void loadTickets();
    QCoro::Task<> showLiveChat();
    QCoro::Task<> signOut();

    // Swap points: the dialogs other parts of the app build. Each returns once it has closed.
    QCoro::Task<> runLiveChatDialog();
    QCoro::Task<> runProfileDialog();
    void openPersonalDataDialog();

    // The page.
    void buildPage();
    QWidget *buildOverview();
    QWidget *buildMembership();
    // The tickets section, built on first use.
    TicketsSection *ticketsSectionBuilt();
    // The ticket list polls only while its section is shown.
    void stopTicketPolling();
    void refresh();
    void refreshSeason();

    QString m_name;
    QString m_mitgliedernummer;
    QString m_email;
    QString m_status;
    Session m_session = Session::Run;

    QString m_currentEmail;
    int m_selectedSection = Overview;
    bool m_beitragBezahlt = false;
    int m_beitragJahr = 0;
    bool m_isLoadingBeitrag = true;
    bool m_beitragFailed = false;
    int m_daysRemaining = initialDaysRemaining;
    int m_unreadMessages = 0;
    int m_unreadTicketNotifications = 0;
    std::optional<qint64> m_backgroundConversationId;
    // connect() said false: the support conversation is joined at the next connection.
    bool m_joinOnConnection = false;
    bool m_joining = false;
    bool m_countingTermine = false;
    bool m_notificationTextsHanded = false;
    bool m_sessionStarted = false;
    bool m_disposed = false;
    bool m_signingOut = false;
    DashboardReminders m_reminders;

    QPointer<AppTimer> m_terminCountTimer;
    QPointer<AppTimer> m_deviceDataTimer;
    QPointer<AppTimer> m_paymentCheckTimer;
    QPointer<AppTimer> m_callTimer;
    std::chrono::seconds m_callDuration{0};
    std::optional<IceConnectionState> m_iceState;
    QPointer<NativeCallScreen> m_ringingPage;
    QPointer<NativeCallScreen> m_activeCallPage;
    // The chat, call-offer, ticket-notice, connection and lifecycle connections.
    QList<QMetaObject::Connection> m_subscriptions;

    MitgliedAppBar *m_appBar = nullptr;
    TrialWarningBanner *m_banner = nullptr;
    SeasonalBackground *m_season = nullptr;
    QStackedWidget *m_sections = nullptr;
    WelcomeCard *m_welcomeCard = nullptr;
    QPushButton *m_membershipButton = nullptr;
    QLabel *m_membershipTitle = nullptr;
    QLabel *m_membershipText = nullptr;
    PersonalDataCard *m_personalDataCard = nullptr;
    BeitragCard *m_beitragCard = nullptr;
    QWidget *m_calendarHolder = nullptr;
    MemberCalendarView *m_calendar = nullptr;
    QWidget *m_ticketsHolder = nullptr;
    TicketsSection *m_tickets = nullptr;
};
