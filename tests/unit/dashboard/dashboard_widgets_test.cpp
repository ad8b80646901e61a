/*
 * Checks the dashboard's widgets one at a time: greeting card, trial banner, app bar, fee card and
 * personal data card. Most tests put the widget into a shown window of a chosen width, because the
 * width decides sizes and margins, then drive its setters and read back what it displays. The
 * fixture loads a text catalogue for each test, as the expected strings are the German ones. Where
 * an hour, a month or a year decides the result, the test fixes Clock first. That clock is shared
 * by the whole process, so the fixture resets it after each test.
 */
#include "l10n/app_localizations.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"
#include "widgets/dashboard/beitrag_card.h"
#include "widgets/dashboard/mitglied_app_bar.h"
#include "widgets/dashboard/personal_data_card.h"
#include "widgets/dashboard/trial_warning_banner.h"
#include "widgets/dashboard/welcome_card.h"
#include "widgets/kit/count_badge.h"
#include "widgets/kit/plain_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// A top-level window of a given width holding one dashboard part, as the page would.
class DashboardPartWindow
{
public:
    // Adding the part to the layout makes the window its parent, so the window deletes it. Tests
    // therefore create parts with new, never delete them, and must not use them once the host has
    // gone out of scope.
    DashboardPartWindow(QWidget *part, int width)
    {
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(part);
        // Takes the spare height below the part, so that the part is not made to fill all 400
        // pixels.
        column->addStretch();
        window.resize(width, 400);
        window.show();
        // Delivers the pending show, resize and layout events, so that sizes read right after
        // construction belong to this width.
        QCoreApplication::processEvents();
    }
    QWidget window;
};

class DashboardWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override { catalogue.emplace(); }
    // Widgets local to a test body are already destroyed when this runs, so the catalogue outlives
    // them. Without the clock reset a fixed time would carry over into the next test.
    void TearDown() override
    {
        Clock::reset();
        catalogue.reset();
    }
    // Optional, so that the catalogue lives from SetUp to TearDown and not as long as the fixture
    // object.
    std::optional<ScopedCatalogue> catalogue;
};

} // namespace

TEST_F(DashboardWidgetsTest, GreetingFollowsTheLocalHourAtItsEdges)
{
    struct Case
    {
        QTime time;
        const char *line;
    };
    // The times sit on both sides of each boundary: 5:59 and 6:00, 10:59 and 11:00, 17:59 and
    // 18:00, 21:59 and 22:00. 0:30 shows that the night greeting runs on past midnight.
    const Case cases[] = {
        {QTime(5, 59), "Gute Nacht,"},    {QTime(6, 0), "Guten Morgen,"},
        {QTime(10, 59), "Guten Morgen,"}, {QTime(11, 0), "Guten Tag,"},
        {QTime(17, 59), "Guten Tag,"},    {QTime(18, 0), "Guten Abend,"},
        {QTime(21, 59), "Guten Abend,"},  {QTime(22, 0), "Gute Nacht,"},
        {QTime(0, 30), "Gute Nacht,"},
    };
    auto *card = new WelcomeCard(QStringLiteral("Erika Mustermann"));
    DashboardPartWindow host(card, 400);
    for (const auto &c : cases) {
        // The time has to be fixed before refreshGreeting, which picks the line for it.
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), c.time));
        card->refreshGreeting();
        EXPECT_EQ(card->greetingLine(), QString::fromUtf8(c.line))
            << c.time.toString().toStdString();
    }
    // Shown again later in the day, the card greets for the new hour.
    Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    // There is no refreshGreeting call here: hiding and showing alone has to replace the line left
    // by the loop, "Gute Nacht," for 0:30, with the one for noon.
    card->hide();
    card->show();
    EXPECT_EQ(card->greetingLine(), QStringLiteral("Guten Tag,"));
}

TEST_F(DashboardWidgetsTest, AvatarShowsTheFirstLetterUpperCasedOrM)
{
    // An empty name gives M, a lower-case letter is raised, and a letter outside ASCII comes
    // through whole.
    EXPECT_EQ(WelcomeCard::avatarLetter(QString()), QStringLiteral("M"));
    EXPECT_EQ(WelcomeCard::avatarLetter(QStringLiteral("erika")), QStringLiteral("E"));
    EXPECT_EQ(WelcomeCard::avatarLetter(QStringLiteral("Özlem Y")), QStringLiteral("Ö"));
    // Markup in a name counts as plain characters, so the first one is the angle bracket and not
    // the l of lena.
    WelcomeCard card(QStringLiteral("<b>lena</b>"));
    EXPECT_EQ(card.avatarText(), QStringLiteral("<"));
    card.setName(QString());
    EXPECT_EQ(card.avatarText(), QStringLiteral("M"));
}

TEST_F(DashboardWidgetsTest, TrialBannerTurnsUrgentAtSevenDaysAndCountsDaysInTheRightForm)
{
    struct Case
    {
        int days;
        bool urgent;
        const char *title;
        const char *pill;
    };
    // 8 and 7 days lie on the two sides of the urgent limit. 1 takes the singular "Tag" while 0
    // goes back to "Tage", so the singular must not be chosen for everything below 2.
    const Case cases[] = {
        {30, false, "Ihr Konto ist noch nicht verifiziert", "30 Tage"},
        {8, false, "Ihr Konto ist noch nicht verifiziert", "8 Tage"},
        {7, true, "Achtung: Nur noch 7 Tage bis zur Kontosperrung!", "7 Tage"},
        {1, true, "Achtung: Nur noch 1 Tag bis zur Kontosperrung!", "1 Tag"},
        {0, true, "Achtung: Nur noch 0 Tage bis zur Kontosperrung!", "0 Tage"},
    };
    auto *banner = new TrialWarningBanner();
    DashboardPartWindow host(banner, 400);
    EXPECT_EQ(banner->daysRemaining(), 30) << "30 days until the account status answers";
    for (const auto &c : cases) {
        banner->setDaysRemaining(c.days);
        EXPECT_EQ(banner->isUrgent(), c.urgent) << c.days;
        EXPECT_EQ(banner->titleText(), QString::fromUtf8(c.title)) << c.days;
        EXPECT_EQ(banner->pillText(), QString::fromUtf8(c.pill)) << c.days;
        EXPECT_EQ(banner->iconName(),
                  c.urgent ? QStringLiteral("warning") : QStringLiteral("info_outline"));
        // rgb() reports an opaque alpha, so the expected values begin with FF. Both colours change
        // together with the title and the icon: 8 days still gives the first colour FB8C00, 7 days
        // gives D32F2F.
        EXPECT_EQ(banner->startColor().rgb(), c.urgent ? 0xFFD32F2Fu : 0xFFFB8C00u) << c.days;
        EXPECT_EQ(banner->endColor().rgb(), c.urgent ? 0xFFF57C00u : 0xFFFFB300u) << c.days;
    }
    EXPECT_EQ(banner->descriptionText(), catalogue->texts()->trialWarningDescription());
}

TEST_F(DashboardWidgetsTest, TrialBannerScalesSpacingAndFontsByWindowWidth)
{
    struct Case
    {
        int width;
        int margin;
        qreal titlePixels;
    };
    // The scale is 0.85 at 359, 0.95 at 360 and full size at 400. For the 14 pixel title that
    // makes 11.9, 13.3 and 14 pixels, with margins of 10, 13 and 16.
    const Case cases[] = {{359, 10, 14 * 0.85}, {360, 13, 14 * 0.95}, {400, 16, 14.0}};
    for (const auto &c : cases) {
        auto *banner = new TrialWarningBanner();
        DashboardPartWindow host(banner, c.width);
        EXPECT_EQ(banner->layout()->contentsMargins().left(), c.margin) << c.width;
        // QFontInfo reports the font really in use, in whole pixels, so 13.3 may come back as 13
        // or 14; the tolerance of one pixel allows for that.
        EXPECT_NEAR(QFontInfo(banner->titleLabel()->font()).pixelSize(), c.titlePixels, 1.0)
            << c.width;
    }
}

TEST_F(DashboardWidgetsTest, AppBarBadgesCapAtNineAndHideAtZero)
{
    // The bar needs no window here, as badge texts and dots can be read without showing it.
    MitgliedAppBar bar;
    using A = MitgliedAppBar::Action;
    struct Case
    {
        int count;
        const char *text;
    };
    // Counts below 1 give no text, the negative one included. 9 is the last number shown as it is,
    // and 10 is the first that becomes "9+".
    const Case cases[] = {{-1, ""}, {0, ""}, {1, "1"}, {9, "9"}, {10, "9+"}, {12, "9+"}};
    for (const auto &c : cases) {
        bar.setPendingTerminCount(c.count);
        bar.setUnreadTicketCount(c.count);
        bar.setUnreadChatCount(c.count);
        for (A action : {A::Calendar, A::Tickets, A::Chat})
            EXPECT_EQ(bar.badgeText(action), QString::fromLatin1(c.text)) << c.count;
        // The online dot and the chat badge exclude each other: the dot shows for -1 and 0 and
        // gives way at the first unread message.
        EXPECT_EQ(bar.chatOnlineDotShown(), c.count < 1) << c.count;
        EXPECT_TRUE(bar.notificationDotShown()) << "the bell's dot shows always";
    }
}

TEST_F(DashboardWidgetsTest, AppBarSizesFollowTheWindowWidthBand)
{
    struct Case
    {
        int width;
        int icon;
        int gap;
        int badge;
    };
    // Icon size, gap and badge height are chosen together by the width. The badge has two heights
    // only: 16 goes with the 22 pixel icons, 20 with both 26 and 30, which is why largeBadges is
    // compared with an icon size of at least 26.
    const Case cases[] = {{359, 22, 4, 16}, {360, 26, 6, 20}, {400, 30, 8, 20}};
    for (const auto &c : cases) {
        auto *bar = new MitgliedAppBar();
        // Set before the window is shown, so that the height measured below is that of a badge
        // with a number in it.
        bar->setUnreadChatCount(3);
        DashboardPartWindow host(bar, c.width);
        EXPECT_EQ(bar->height(), 70);
        EXPECT_EQ(bar->iconSize(), c.icon) << c.width;
        EXPECT_EQ(bar->spacing(), c.gap) << c.width;
        EXPECT_EQ(bar->largeBadges(), c.icon >= 26) << c.width;
        QToolButton *chat = bar->button(MitgliedAppBar::Action::Chat);
        EXPECT_EQ(chat->iconSize(), QSize(c.icon, c.icon));
        const auto *badge = chat->findChild<CountBadge *>();
        // An ASSERT, because the next line dereferences the badge.
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->height(), c.badge) << c.width;
        // The group is centred and fits the window.
        QToolButton *home = bar->button(MitgliedAppBar::Action::Home);
        QToolButton *logout = bar->button(MitgliedAppBar::Action::Logout);
        // Both distances are measured in the bar's own coordinates: from its left edge to the left
        // side of Home, and from the right side of Logout to its right edge. Equal distances mean
        // a centred group. One pixel of difference is allowed for an odd remainder, as 51 spare
        // pixels split into 25 and 26.
        const int left = home->mapTo(bar, QPoint(0, 0)).x();
        const int right = bar->width() - logout->mapTo(bar, QPoint(logout->width(), 0)).x();
        EXPECT_GE(left, 0) << c.width;
        EXPECT_NEAR(left, right, 1) << c.width;
    }
    // Resizing crosses bands at once.
    auto *bar = new MitgliedAppBar();
    DashboardPartWindow host(bar, 400);
    // At 400 pixels the icons are 30 pixels large. The same bar, not a new one, has to come down
    // to 22 once the resize events are delivered.
    host.window.resize(359, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->iconSize(), 22);
}

TEST_F(DashboardWidgetsTest, AppBarButtonsAreNamedByTheirTooltipsAndEmitTheirActions)
{
    auto *bar = new MitgliedAppBar();
    DashboardPartWindow host(bar, 400);
    using A = MitgliedAppBar::Action;
    struct Case
    {
        A action;
        const char *name;
        // A pointer to the signal lets one loop watch a different signal for each button.
        void (MitgliedAppBar::*signal)();
    };
    const Case cases[] = {
        {A::Home, "Übersicht", &MitgliedAppBar::homeRequested},
        {A::Calendar, "Termine", &MitgliedAppBar::calendarRequested},
        {A::Tickets, "Problem melden", &MitgliedAppBar::ticketsRequested},
        {A::Chat, "Live Chat", &MitgliedAppBar::chatRequested},
        {A::Notifications, "Benachrichtigungen", &MitgliedAppBar::notificationsRequested},
        {A::Profile, "Mein Profil", &MitgliedAppBar::profileRequested},
        {A::Logout, "Abmelden", &MitgliedAppBar::logoutRequested},
    };
    for (const auto &c : cases) {
        QToolButton *button = bar->button(c.action);
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(c.name));
        // The tooltip holds the name as wrapped by toolTipMarkup, while the accessible name is the
        // bare text, so the two are compared with different strings.
        EXPECT_EQ(button->toolTip(), PlainText::toolTipMarkup(QString::fromUtf8(c.name)));
        EXPECT_TRUE(button->isEnabled());
        // A new spy for each case starts at zero, so clicks made for earlier actions do not count.
        QSignalSpy spy(bar, c.signal);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(spy.count(), 1) << c.name;
    }
}

TEST_F(DashboardWidgetsTest, AppBarCarriesTheEasterDecorationOnlyInAprilAndStillTakesClicks)
{
    // The clock is fixed before the bar exists, so that its first look at the season falls on the
    // last evening of April.
    Clock::setFixed(QDateTime(QDate(2027, 4, 30), QTime(23, 0)));
    auto *bar = new MitgliedAppBar();
    DashboardPartWindow host(bar, 400);
    EXPECT_TRUE(bar->hasBackgroundDecoration());
    QSignalSpy spy(bar, &MitgliedAppBar::profileRequested);
    QToolButton *profile = bar->button(MitgliedAppBar::Action::Profile);
    QTest::mouseClick(profile, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);

    Clock::setFixed(QDateTime(QDate(2027, 5, 1), QTime(0, 0)));
    EXPECT_TRUE(bar->hasBackgroundDecoration()) << "kept until the page refreshes the bar";
    bar->refreshSeason();
    EXPECT_FALSE(bar->hasBackgroundDecoration());

    // Every rebuild of the bar reads the season, not only a new showing of the window: the
    // counts the page sets (the appointment count comes every minute), a language switch.
    const struct
    {
        const char *name;
        // The wrapper lets setters with different arguments and retranslate share one table. The
        // lambdas hold the plain bar pointer, which stays valid because the host window lives
        // until the end of the test.
        std::function<void()> rebuild;
    } rebuilds[] = {
        {"appointment count", [bar] { bar->setPendingTerminCount(2); }},
        {"ticket count", [bar] { bar->setUnreadTicketCount(0); }},
        {"chat count", [bar] { bar->setUnreadChatCount(1); }},
        {"language switch", [bar] { bar->retranslate(); }},
    };
    for (const auto &r : rebuilds) {
        SCOPED_TRACE(r.name);
        // Each trigger is tried in the last minute of March, the first of April and the first of
        // May. The last step leaves the decoration off, which is the state the next trigger starts
        // from.
        Clock::setFixed(QDateTime(QDate(2028, 3, 31), QTime(23, 59)));
        r.rebuild();
        EXPECT_FALSE(bar->hasBackgroundDecoration());
        Clock::setFixed(QDateTime(QDate(2028, 4, 1), QTime(0, 0)));
        // The same value is set again here, for example 2 appointments as before. An unchanged
        // count must still make the bar read the season.
        r.rebuild();
        EXPECT_TRUE(bar->hasBackgroundDecoration());
        Clock::setFixed(QDateTime(QDate(2028, 5, 1), QTime(0, 0)));
        r.rebuild();
        EXPECT_FALSE(bar->hasBackgroundDecoration());
    }
}

TEST_F(DashboardWidgetsTest, FeeCardShowsLoadingPaidPendingAndFailure)
{
    // Before a year is set the card takes it from the clock, so a date in 2025 has to give both
    // "Jahresbeitrag 2025" and the due date 31.03.2025.
    Clock::setFixed(QDateTime(QDate(2025, 2, 1), QTime(9, 0)));
    auto *card = new BeitragCard();
    DashboardPartWindow host(card, 400);
    EXPECT_EQ(card->state(), BeitragCard::State::Loading);
    EXPECT_TRUE(card->spinnerShown());
    EXPECT_EQ(card->statusText(), QString());
    EXPECT_EQ(card->yearText(), QStringLiteral("Jahresbeitrag 2025")) << "the local year first";
    EXPECT_EQ(card->dueText(), QStringLiteral("31.03.2025"));

    struct Case
    {
        BeitragCard::State state;
        const char *status;
    };
    // One card passes through the three states in a row, so each state also has to replace what
    // the one before displayed. The amount must not depend on the state.
    const Case cases[] = {
        {BeitragCard::State::Paid, "Bezahlt"},
        {BeitragCard::State::Pending, "Ausstehend"},
        {BeitragCard::State::Failed, "Fehler beim Laden"},
    };
    for (const auto &c : cases) {
        card->setState(c.state);
        EXPECT_FALSE(card->spinnerShown());
        EXPECT_EQ(card->statusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(card->amountText(), QStringLiteral("50,00 €"));
    }
    // A year set from outside wins over the local one: the clock still says 2025, yet title and
    // due date both move to 2026.
    card->setYear(2026);
    EXPECT_EQ(card->yearText(), QStringLiteral("Jahresbeitrag 2026"));
    EXPECT_EQ(card->dueText(), QStringLiteral("31.03.2026"));

    // English texts apply for the rest of the test, and retranslate makes the card read them.
    // Amount and due date must keep their German form.
    ScopedCatalogue english(QStringLiteral("en"));
    card->retranslate();
    EXPECT_EQ(card->amountText(), QStringLiteral("50,00 €")) << "the amount in every language";
    EXPECT_EQ(card->dueText(), QStringLiteral("31.03.2026"));
}

TEST_F(DashboardWidgetsTest, PersonalDataButtonAsksForTheDialog)
{
    auto *card = new PersonalDataCard();
    DashboardPartWindow host(card, 400);
    EXPECT_EQ(card->editButton()->text(), QStringLiteral("Aktualisieren"));
    EXPECT_EQ(card->editButton()->accessibleName(), QStringLiteral("Aktualisieren"));
    // The card reports the click by a signal, so the test needs no dialog: one click must give
    // exactly one request.
    QSignalSpy spy(card, &PersonalDataCard::editRequested);
    QTest::mouseClick(card->editButton(), Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}
