#pragma once

#include "widgets/kit/page.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>

class AppLocalizations;
class BeitragCard;
class IncomingCallPages;
class MemberCalendarView;
class MitgliedAppBar;
class NativeCallScreen;
class PersonalDataCard;
class QLabel;
class QPushButton;
class QStackedWidget;
class SeasonalBackground;
class SignedInSession;
class TicketsSection;
class TrialWarningBanner;
class WelcomeCard;

// The signed-in member's home: a view of the member's session. It shows the session's counts,
// fee and days left under the member's app bar with one of its sections (overview, membership,
// appointments, tickets), pushes the ringing page for every call that comes in, opens the live
// chat, the notifications and the profile, and asks the app root for the logout. The session
// runs on its own; the page only shows it and forwards the member's actions.
class MitgliedDashboard : public Page
{
    Q_OBJECT
public:
    enum Section { Overview = 0, Membership = 1, Appointments = 2, Tickets = 3 };

    static constexpr std::chrono::milliseconds updateCheckDelay{500};

    // A running session also gets the page's update check (AppUpdates::checkAndOffer), half a
    // second after its first frame.
    explicit MitgliedDashboard(SignedInSession &session, QWidget *parent = nullptr);
    ~MitgliedDashboard() override;

    SignedInSession &session() const { return m_session; }

    // There is nothing to go back to: sign-in and welcome pages are gone.
    bool mayPop() override { return false; }

    // The greeting key's text for a local hour: morning 6–10, day 11–17, evening 18–21, else
    // night.
    static QString greetingFor(const AppLocalizations *texts, int hour);
    QString greeting() const;

    int selectedSection() const { return m_selectedSection; }
    bool showsTrialWarning() const;

    // The calls that come in: the ringing page, the active voice page and the call's clock.
    IncomingCallPages *callPages() const { return m_callPages; }
    NativeCallScreen *ringingPage() const;
    NativeCallScreen *activeCallPage() const;

    MitgliedAppBar *appBar() const { return m_appBar; }
    TrialWarningBanner *banner() const { return m_banner; }
    WelcomeCard *welcomeCard() const { return m_welcomeCard; }
    PersonalDataCard *personalDataCard() const { return m_personalDataCard; }
    BeitragCard *beitragCard() const { return m_beitragCard; }
    SeasonalBackground *season() const { return m_season; }
    // Built when a ticket notice or the tickets section first needs it.
    TicketsSection *ticketsSection() const { return m_tickets; }
    // Only while the appointments section is shown.
    MemberCalendarView *calendarView() const { return m_calendar; }
    QStackedWidget *sections() const { return m_sections; }
    QPushButton *membershipButton() const { return m_membershipButton; }

    void retranslate() override;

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

Q_SIGNALS:
    // What the app bar, banner or cards show changed.
    void stateChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> checkForUpdates();
    QCoro::Task<> showLiveChat();
    QCoro::Task<> runProfileDialog();
    void openPersonalDataDialog();
    void selectSection(int section);
    void closeCalendar();
    void loadTickets();
    void onPaused();
    void onResumed();
    // The tickets section, built on first use.
    TicketsSection *ticketsSectionBuilt();
    // The ticket list polls only while its section is shown.
    void stopTicketPolling();

    void buildPage();
    QWidget *buildOverview();
    QWidget *buildMembership();
    void refresh();
    void refreshSeason();

    SignedInSession &m_session;
    int m_selectedSection = Overview;
    IncomingCallPages *m_callPages = nullptr;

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
