/*
 * Shows a signed-in member's home page: an app bar, a stack of four sections and a footer, all fed
 * from one session object. The session's change signal leads to refresh(), which copies its
 * counts, trial state and fee state into the widgets, while clicks in the app bar select a section
 * or open a dialog over the page. The tickets and calendar views are built on demand and so may be
 * null, and ticket polling is stopped on leaving that section or on a pause. Work that waits runs
 * as detached coroutines, which must check that the page is still there before touching its
 * members.
 */
#include "screens/dashboard/mitglied_dashboard.h"

#include "l10n/app_localizations.h"
#include "screens/calls/incoming_call_pages.h"
#include "screens/dashboard/dashboard_notifications_dialog.h"
#include "services/core/logger_service.h"
#include "services/session/signed_in_session.h"
#include "utils/clock.h"
#include "utils/coro/detach.h"
#include "utils/coro/pause_for.h"
#include "widgets/appointments/member_calendar_view.h"
#include "widgets/chat/live_chat_dialog.h"
#include "widgets/dashboard/beitrag_card.h"
#include "widgets/dashboard/mitglied_app_bar.h"
#include "widgets/dashboard/mitglied_profile_dialog.h"
#include "widgets/dashboard/personal_data_card.h"
#include "widgets/dashboard/personal_data_dialog.h"
#include "widgets/dashboard/trial_warning_banner.h"
#include "widgets/dashboard/welcome_card.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/legal_footer.h"
#include "widgets/kit/member_sign_in.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/plain_text.h"
#include "widgets/kit/route_closed.h"
#include "widgets/kit/still_shown.h"
#include "widgets/kit/theme.h"
#include "widgets/seasonal/seasonal_background.h"
#include "widgets/tickets/tickets_section.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

// The page keeps a reference to the session and does not own it. The widgets are built before the
// signals are connected, because refresh() and the other slots use them without null checks.
MitgliedDashboard::MitgliedDashboard(SignedInSession &session, QWidget *parent)
    : Page(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("MitgliedDashboard"));
    buildPage();
    retranslate();
    m_callPages = new IncomingCallPages(session.calls(), this);
    connect(&session, &SignedInSession::changed, this, &MitgliedDashboard::refresh);
    // A ticket notice reloads the list, whatever section is shown.
    connect(&session, &SignedInSession::ticketNotices, this, &MitgliedDashboard::loadTickets);
    connect(&session, &SignedInSession::paused, this, &MitgliedDashboard::onPaused);
    connect(&session, &SignedInSession::resumed, this, &MitgliedDashboard::onResumed);
    if (session.mode() == SignedInSession::Mode::Run) {
        // After the page's first frame, as the session's own requests (a timer object: a
        // zero-time single shot would run ahead of the frame).
        auto *afterFrame = new QTimer(this);
        afterFrame->setSingleShot(true);
        connect(afterFrame, &QTimer::timeout, this, [this, afterFrame] {
            // The timer is released through the event loop because this lambda is running inside
            // the timer's own signal. As a child of the page, the timer also goes if the page is
            // deleted before it fires.
            afterFrame->deleteLater();
            detach(checkForUpdates(), "DASH");
        });
        afterFrame->start(0);
    }
}

MitgliedDashboard::~MitgliedDashboard() = default;

QCoro::Task<> MitgliedDashboard::checkForUpdates()
{
    // Both guards are locals made before the first wait. Once the coroutine resumes, the page may
    // be gone, and reading m_session through it would then be invalid.
    StillShown shown(this);
    // The session outlives the page only until the deletions queued with it are done.
    QPointer<SignedInSession> session(&m_session);
    co_await pauseFor(updateCheckDelay);
    // A closed page gives null here, so no update is offered on it, but the function still runs on
    // to the log push.
    AppUpdates *updates = shown ? AppUpdates::find() : nullptr;
    if (updates) {
        QCoro::Task<> check = updates->checkAndOffer(this);
        co_await std::move(check);
    }
    // The log push goes out whether or not the page is still shown.
    if (session)
        session->pushLogBuffer();
}

NativeCallScreen *MitgliedDashboard::ringingPage() const
{
    return m_callPages->ringingPage();
}

NativeCallScreen *MitgliedDashboard::activeCallPage() const
{
    return m_callPages->activeCallPage();
}

void MitgliedDashboard::onPaused()
{
    stopTicketPolling();
}

void MitgliedDashboard::onResumed()
{
    // Polling restarts only if the tickets section is the selected one. A member who paused on the
    // overview comes back without polling, and showTickets() starts it when that section is next
    // opened.
    if (m_selectedSection == Tickets && m_tickets)
        m_tickets->startPolling();
}

// ---------------------------------------------------------------------------------------------
// Sections and dialogs

void MitgliedDashboard::selectSection(int section)
{
    if (section == Tickets)
        ticketsSectionBuilt();
    // The appointments page lives only while its section is shown; its reload goes with it.
    if (section != Appointments)
        closeCalendar();
    // The selection is stored before refresh() runs, because refresh() emits stateChanged() and a
    // listener should find the new section already in place.
    m_selectedSection = section;
    // The section number is used directly as the stack index, so it must match the order in which
    // buildPage() adds the pages.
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
    // Asking for the appointments while they are already shown keeps the present view. After a
    // visit to another section the pointer is null again, and a fresh view is built.
    if (!m_calendar) {
        m_calendar = new MemberCalendarView(m_session.mitgliedernummer(), m_calendarHolder);
        m_calendarHolder->layout()->addWidget(m_calendar);
    }
    selectSection(Appointments);
}

void MitgliedDashboard::closeCalendar()
{
    if (!m_calendar)
        return;
    MemberCalendarView *calendar = m_calendar;
    // The member is cleared first, so retranslate() skips the old view and showAppointments() can
    // build a new one even while the old one still awaits deletion.
    m_calendar = nullptr;
    // Its loads that are still out find it gone.
    StillShown::markClosed(calendar);
    // Hiding takes effect at once, whereas deleteLater() waits for the event loop, so a call still
    // running inside the view can finish.
    calendar->hide();
    calendar->deleteLater();
}

void MitgliedDashboard::showTickets()
{
    // The count is cleared before the section changes, so the refresh() at the end of
    // selectSection() reads the session after the clearing. That call also makes sure m_tickets
    // exists for the polling below.
    m_session.clearUnreadTicketNotifications();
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
    // The section may not have been built yet, in which case there is nothing to stop.
    if (m_tickets)
        m_tickets->stopPolling();
}

TicketsSection *MitgliedDashboard::ticketsSectionBuilt()
{
    // Built at most once: later calls return the same section, so it survives switching to other
    // sections, unlike the calendar. The holder is its parent and deletes it.
    if (!m_tickets) {
        m_tickets = new TicketsSection(m_session.mitgliedernummer(), m_ticketsHolder);
        m_ticketsHolder->layout()->addWidget(m_tickets);
    }
    return m_tickets;
}

void MitgliedDashboard::openLiveChat()
{
    // The slot returns at once, and the coroutine goes on by itself until the dialog is closed.
    detach(showLiveChat(), "DASH");
}

QCoro::Task<> MitgliedDashboard::showLiveChat()
{
    Navigator *nav = navigator();
    // Without a navigator no dialog can open, so the unread count is left as it is.
    if (!nav)
        co_return;
    // Taken before the wait, so that closing the page while the chat is open can be noticed
    // afterwards.
    StillShown shown(this);
    LoggerService::instance().info(
        QStringLiteral("Dashboard: Opening Live Chat for %1").arg(m_session.mitgliedernummer()),
        QStringLiteral("DASH"));
    m_session.clearUnreadMessages();
    LiveChatDialog *dialog = LiveChatDialog::openOn(*nav, m_session.mitgliedernummer(),
                                                    m_session.name(), m_session.calls());
    co_await RouteClosed::wait(dialog);
    // The dialog joined a conversation of its own; the badge listens on the session's again.
    if (shown)
        m_session.rejoinSupportConversation();
}

void MitgliedDashboard::openNotifications()
{
    // The dialog receives the fee state as it is at this moment. Loading, Failed and Pending all
    // count as due, and a change while the dialog is open does not alter it.
    Navigator *nav = navigator();
    if (!nav)
        return;
    // The fee-due entry goes once the fee is known to be paid.
    nav->showDialog(
        new DashboardNotificationsDialog(m_session.fee() != SignedInSession::Fee::Paid));
}

void MitgliedDashboard::openProfile()
{
    detach(runProfileDialog(), "DASH");
}

QCoro::Task<> MitgliedDashboard::runProfileDialog()
{
    Navigator *nav = navigator();
    if (!nav)
        co_return;
    MitgliedProfileDialog *dialog =
        MitgliedProfileDialog::show(*nav, m_session.name(), m_session.mitgliedernummer(),
                                    m_session.currentEmail(), m_session.status());
    // The next opening shows the address the member changed to.
    connect(dialog, &MitgliedProfileDialog::emailChanged, &m_session,
            &SignedInSession::setCurrentEmail);
    co_await RouteClosed::wait(dialog);
}

void MitgliedDashboard::openPersonalDataDialog()
{
    Navigator *nav = navigator();
    if (!nav)
        return;
    PersonalDataDialog::show(*nav, m_session.name(), m_session.mitgliedernummer());
}

void MitgliedDashboard::logout()
{
    MemberSignIn::signOut(this);
}

// ---------------------------------------------------------------------------------------------
// The page

QString MitgliedDashboard::greetingFor(const AppLocalizations *texts, int hour)
{
    if (!texts)
        return {};
    // Both ends of each range are included: hour 10 is still morning, 11 and 17 are day, and 18
    // and 21 are evening.
    if (hour >= 6 && hour <= 10)
        return texts->goodMorning();
    if (hour >= 11 && hour <= 17)
        return texts->goodDay();
    if (hour >= 18 && hour <= 21)
        return texts->goodEvening();
    // What remains is 22 to 23 and 0 to 5, so the night runs across midnight without a test of its
    // own.
    return texts->goodNight();
}

QString MitgliedDashboard::greeting() const
{
    return greetingFor(AppLocalizations::of(this), Clock::hour());
}

bool MitgliedDashboard::showsTrialWarning() const
{
    return m_session.isNewAccount();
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
    // The order of adding fixes the indexes that selectSection() uses: overview 0, membership 1,
    // calendar 2, tickets 3.
    m_sections->addWidget(buildOverview());
    m_sections->addWidget(buildMembership());
    // The calendar is made each time its section opens and the tickets section when it first
    // opens (or a ticket notice reloads the list): the page opens on the overview, and their
    // lists and filters need not be built before. Until then each has an empty holder.
    for (QWidget **holder : {&m_calendarHolder, &m_ticketsHolder}) {
        *holder = new QWidget(m_sections);
        // The views built later are added through holder->layout(), so each holder needs its
        // layout from the start.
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
    // The seasonal widget was given the content, so it is the one that goes into the page layout
    // and takes the spare height between app bar and footer.
    page->addWidget(m_season, 1);
    page->addWidget(new LegalFooter(this));
    refreshSeason();
}

QWidget *MitgliedDashboard::buildOverview()
{
    // The section's parent is m_sections, so the stack must exist before this is called.
    auto *overview = new QWidget(m_sections);
    auto *column = new QVBoxLayout(overview);
    column->setContentsMargins(16, 16, 16, 16);
    m_welcomeCard = new WelcomeCard(m_session.name(), overview);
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
    // With no texts available the function leaves before refresh() too, and the widgets then get
    // their session values at the next change or showing.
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
    // These two views may not exist at this point, whereas the widgets above are created in
    // buildPage().
    if (m_tickets)
        m_tickets->retranslate();
    if (m_calendar)
        m_calendar->retranslate();
    refresh();
}

void MitgliedDashboard::refresh()
{
    // Only reads the session and writes to the widgets, so it can be called as often as needed: on
    // a session change, a section switch, a language change or a showing.
    m_appBar->setUnreadChatCount(m_session.unreadMessages());
    m_appBar->setUnreadTicketCount(m_session.unreadTicketNotifications());
    m_appBar->setPendingTerminCount(m_session.pendingTerminCount());
    m_banner->setVisible(showsTrialWarning());
    m_banner->setDaysRemaining(m_session.daysRemaining());
    m_welcomeCard->refreshGreeting();
    m_beitragCard->setYear(m_session.beitragJahr());
    // There is no default branch, so a compiler with switch warnings can report a fee state that
    // was added but not handled. Such a state would leave the card as it was.
    switch (m_session.fee()) {
    case SignedInSession::Fee::Loading:
        m_beitragCard->setState(BeitragCard::State::Loading);
        break;
    case SignedInSession::Fee::Failed:
        m_beitragCard->setState(BeitragCard::State::Failed);
        break;
    case SignedInSession::Fee::Paid:
        m_beitragCard->setState(BeitragCard::State::Paid);
        break;
    case SignedInSession::Fee::Pending:
        m_beitragCard->setState(BeitragCard::State::Pending);
        break;
    }
    // Sent on every call, even if no value differs from the last time, so listeners should compare
    // for themselves.
    Q_EMIT stateChanged();
}

void MitgliedDashboard::refreshSeason()
{
    m_season->refresh();
    m_appBar->refreshSeason();
}

void MitgliedDashboard::showEvent(QShowEvent *event)
{
    // The base class handles the event first. Refreshing on each showing brings in the season and
    // the session values that may have moved on while the page was hidden.
    Page::showEvent(event);
    refreshSeason();
    refresh();
}
