/*
 * Checks the welcome panel from its static helpers up to a panel shown inside a real navigator.
 * The helpers for greeting, typing speed and links are tested as plain functions. The fixture then
 * fixes the clock at nine, registers a fake launcher and pushes a home page that parents the
 * panels. Page choices come out as a signal, while the emergency choice pushes a sheet whose taps
 * are followed to the launcher.
 */
#include "l10n/localization_scope.h"
#include "services/core/app_settings.h"
#include "services/platform/platform_registry.h"
#include "support/fake_launcher.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "utils/clock.h"
#include "widgets/assistant/tovik_emergency_sheet.h"
#include "widgets/assistant/tovik_mascot.h"
#include "widgets/assistant/tovik_option_button.h"
#include "widgets/assistant/tovik_sheet_action.h"
#include "widgets/assistant/tovik_speech_bubble.h"
#include "widgets/assistant/tovik_welcome.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/motion_effect.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/typewriter_label.h"

#include <QAbstractAnimation>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// The hours sit on both sides of each boundary: morning starts at 5, day at 12, evening at 18 and
// night at 22. Night runs across midnight, so 23, 0 and 4 all belong to it.
TEST(TovikGreeting, TheHourPicksTheGreeting)
{
    using G = TovikWelcome::Greeting;
    const std::pair<int, G> cases[] = {
        {4, G::Night},    {5, G::Morning},  {11, G::Morning}, {12, G::Day},   {17, G::Day},
        {18, G::Evening}, {21, G::Evening}, {22, G::Night},   {23, G::Night}, {0, G::Night},
    };
    for (const auto &[hour, greeting] : cases) {
        SCOPED_TRACE(hour);
        EXPECT_EQ(TovikWelcome::greetingFor(hour), greeting);
    }
}

TEST(TovikGreeting, TypingIntervalIsTwoSecondsOverTheLengthWithinLimits)
{
    // 2000 ms divided by the length, held between 30 and 120: 40 characters give 50, 10 would give
    // 200 and are capped at 120, 100 would give 20 and are raised to 30. A length of 67 lands
    // right at the lower limit.
    const std::pair<int, int> cases[] = {{10, 120}, {40, 50}, {67, 30}, {100, 30}, {1, 120}};
    for (const auto &[length, interval] : cases) {
        SCOPED_TRACE(length);
        EXPECT_EQ(TovikWelcome::typingInterval(QString(length, QLatin1Char('x'))).count(),
                  interval);
    }
    // UTF-16 code units: an emoji counts twice.
    EXPECT_EQ(TovikWelcome::typingInterval(QString(20, QChar(0xD83D))).count(), 100);
}

TEST(TovikLinks, TextMessageBodyIsQueryEncoded)
{
    EXPECT_EQ(TovikWelcome::callLink(QStringLiteral("+493023125640")).toString(QUrl::FullyEncoded),
              QStringLiteral("tel:+493023125640"));
    const QUrl link = TovikWelcome::smsLink(QStringLiteral("+493023125640"),
                                            QStringLiteral("bitte zurück!*'()~-_.+&=?#%"));
    // A space is written as a plus sign, so a real plus must become %2B or it would read as a
    // space. The characters &, =, ? and # are escaped as well, since they would otherwise split or
    // end the query. The ü turns into its two UTF-8 bytes, C3 and BC.
    EXPECT_EQ(
        link.toString(QUrl::FullyEncoded),
        QStringLiteral("sms:+493023125640?body=bitte+zur%C3%BCck!*'()~-_.%2B%26%3D%3F%23%25"));
    EXPECT_EQ(link.scheme(), QStringLiteral("sms"));
}

class TovikWelcomeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LocalizationScope::instance().install(u"de");
        // The panel reads the hour when it is built, so the clock must be fixed before a test adds
        // one.
        Clock::setFixed(QDateTime(QDate(2025, 6, 16), QTime(9, 0)));
        PlatformRegistry::instance().set<Launcher>(launcher);
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {420, 900});
        home = new QWidget();
        navigator->push(home);
    }
    void TearDown() override
    {
        // The window goes first, while the launcher and the fixed clock are still there for its
        // widgets.
        window.reset();
        PlatformRegistry::instance().remove<Launcher>();
        Clock::reset();
    }

    // The home page owns the panel, so tests don't delete it. Several panels can exist side by
    // side, each with its own scale.
    TovikWelcome *addPanel(qreal scale = 1.0)
    {
        auto *panel = new TovikWelcome(scale, home);
        panel->resize(400, 600);
        panel->show();
        return panel;
    }

    // Clicks the emergency choice and returns whatever is then on top of the navigator, or null if
    // that is not an emergency sheet. Callers must check for null before using it.
    TovikEmergencySheet *openSheet(TovikWelcome *panel)
    {
        QTest::mouseClick(panel->options().at(TovikWelcome::Emergency), Qt::LeftButton);
        return qobject_cast<TovikEmergencySheet *>(navigator->top());
    }

    // The fixture keeps its own reference, so a test can still read what was launched after
    // unregistering the launcher.
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QWidget *home = nullptr;
};

TEST_F(TovikWelcomeTest, BubbleGreetsByTheHourAndOffersFourChoicesInOrder)
{
    TovikWelcome *panel = addPanel();
    EXPECT_EQ(panel->greetingLabel()->fullText(), QStringLiteral("Guten Morgen, lieber Besucher!"));
    EXPECT_EQ(panel->askLabel()->text(), QStringLiteral("Wie kann ich dir helfen?"));
    EXPECT_EQ(panel->signatureLabel()->text(), QStringLiteral("— Tovik"));
    QStringList labels;
    QList<bool> emergency;
    for (const TovikOptionButton *option : panel->options()) {
        labels << option->label();
        emergency << option->isEmergency();
        EXPECT_EQ(option->accessibleName(), option->label());
    }
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Ich möchte Mitglied werden"),
                           QStringLiteral("Ich bin bereits Mitglied und möchte mich anmelden"),
                           QStringLiteral("Ich habe ein Problem mit der App"),
                           QStringLiteral("Notfall — ruf uns an")}));
    EXPECT_EQ(emergency, (QList<bool>{false, false, false, true}));

    // The hour is fixed when the panel is built.
    Clock::setFixed(QDateTime(QDate(2025, 6, 16), QTime(23, 0)));
    // At 23 o'clock a newly chosen greeting would be the night one, so the unchanged morning text
    // shows that retranslating keeps the first choice.
    panel->retranslate();
    EXPECT_TRUE(panel->greetingLabel()->fullText().startsWith(QStringLiteral("Guten Morgen")));
}

TEST_F(TovikWelcomeTest, EntranceFollowsTheTimeline)
{
    // Must come before the panel is built, as the timeline below is read from the animations the
    // panel creates.
    Animations::setEnabled(true);
    TovikWelcome *panel = addPanel();
    // Drive the entrance to a moment counted from the panel's creation, in increasing order: an
    // animation that has ended is left alone (its effect is gone, the widget at rest).
    const auto at = [&](int ms) {
        for (QAbstractAnimation *animation : panel->findChildren<QAbstractAnimation *>()) {
            // An animation inside a group has the group as its parent and is moved by it, so only
            // those parented directly to a widget are set here.
            if (!animation->parent() || !animation->parent()->isWidgetType()
                || animation->state() == QAbstractAnimation::Stopped)
                continue;
            // Pausing keeps real time from moving the animation between two checks. Setting it to
            // its full duration stops it, after which it can't be taken back.
            animation->pause();
            animation->setCurrentTime(std::min(ms, animation->totalDuration()));
        }
    };
    const auto opacity = [](QWidget *widget) {
        // A missing effect means the widget has reached its resting state, so it reads as fully
        // opaque here and as unshifted in the next helper.
        auto *effect = qobject_cast<MotionEffect *>(widget->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    };
    const auto shift = [](QWidget *widget) {
        auto *effect = qobject_cast<MotionEffect *>(widget->graphicsEffect());
        return effect ? effect->shift() : QPointF();
    };
    // Nothing of the panel moves after 9.95 s.
    int longest = 0;
    for (QAbstractAnimation *animation : panel->findChildren<QAbstractAnimation *>())
        longest = std::max(longest, animation->totalDuration());
    // The last option sets the length: 9000 + 3 × 200 for its start, plus 350 for its entrance.
    EXPECT_EQ(longest, 9950);

    at(0);
    EXPECT_DOUBLE_EQ(shift(panel->mascot()).x(), 1.6);
    EXPECT_DOUBLE_EQ(opacity(panel->bubble()), 0.0);
    // Typing starts at once, while the bubble is still transparent.
    EXPECT_TRUE(panel->greetingLabel()->isTyping());
    // One millisecond before and exactly at 1500 pins the end of the mascot's slide.
    at(1499);
    EXPECT_GT(shift(panel->mascot()).x(), 0.0);
    at(1500);
    EXPECT_DOUBLE_EQ(shift(panel->mascot()).x(), 0.0);
    at(1999);
    EXPECT_DOUBLE_EQ(opacity(panel->bubble()), 0.0);
    at(2400);
    EXPECT_DOUBLE_EQ(opacity(panel->bubble()), 1.0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        QWidget *option = panel->options().at(i);
        // The options start at 9000, 9200, 9400 and 9600 and each takes up to 350 ms, so
        // neighbours overlap: when the first is done at 9350, the second is 150 ms into its own
        // entrance.
        const int start = 9000 + 200 * i;
        // From the second option on this steps back, for example from 9350 to 9199. That works
        // because this option's animation has not ended yet and can still be set to an earlier
        // time.
        at(start - 1);
        EXPECT_DOUBLE_EQ(opacity(option), 0.0);
        EXPECT_DOUBLE_EQ(shift(option).y(), 0.25);
        at(start + 150);
        EXPECT_NEAR(opacity(option), 0.5, 0.01);
        EXPECT_GT(shift(option).y(), 0.0);
        at(start + 350);
        EXPECT_DOUBLE_EQ(opacity(option), 1.0);
        EXPECT_DOUBLE_EQ(shift(option).y(), 0.0);
        // The next option has not begun yet.
        if (i < 3) {
            EXPECT_LT(opacity(panel->options().at(i + 1)), 1.0);
        }
    }
}

TEST_F(TovikWelcomeTest, ScaleShrinksThePanelButNotTheSheet)
{
    TovikWelcome *full = addPanel(1.0);
    TovikWelcome *small = addPanel(0.85);
    // 88 × 0.85 = 74.8.
    EXPECT_DOUBLE_EQ(small->mascot()->diameter(), 74.8);
    EXPECT_DOUBLE_EQ(full->mascot()->diameter(), 88.0);
    EXPECT_NEAR(small->askLabel()->font().pointSizeF(),
                full->askLabel()->font().pointSizeF() * 0.85, 0.01);
    small->setScale(1.0);
    EXPECT_DOUBLE_EQ(small->mascot()->diameter(), 88.0);

    TovikEmergencySheet *fromFull = openSheet(full);
    ASSERT_NE(fromFull, nullptr);
    // The size is copied before the pop, so nothing is read from the first sheet once it has left
    // the navigator.
    const qreal fullSheetFont = fromFull->closeButton()->font().pointSizeF();
    navigator->pop();
    // The panel was set to full scale above and must be small again, or both sheets would come
    // from panels of the same size.
    small->setScale(0.85);
    TovikEmergencySheet *fromSmall = openSheet(small);
    ASSERT_NE(fromSmall, nullptr);
    EXPECT_DOUBLE_EQ(fromSmall->closeButton()->font().pointSizeF(), fullSheetFont);
}

TEST_F(TovikWelcomeTest, PageChoicesAskThePageThatShowsThePanel)
{
    TovikWelcome *panel = addPanel();
    QSignalSpy requested(panel, &TovikWelcome::pageRequested);
    // The emergency choice is left out because it opens a sheet instead of emitting this signal.
    for (TovikWelcome::Option option :
         {TovikWelcome::BecomeMember, TovikWelcome::Problem, TovikWelcome::Login}) {
        QTest::mouseClick(panel->options().at(option), Qt::LeftButton);
        ASSERT_FALSE(requested.isEmpty());
        // Taking the signal out empties the spy, so the next round's check can't pass on an
        // earlier click.
        EXPECT_EQ(requested.takeFirst().at(0).value<TovikWelcome::Option>(), option);
    }
    // The panel itself opens nothing: the page decides what each choice shows.
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(TovikWelcomeTest, EmergencySheetShowsHoursAndBothActionsWithTheNumber)
{
    TovikWelcome *panel = addPanel();
    // Only telephone links can be opened here, yet the text message action must show as well.
    launcher->launchableSchemes = {QStringLiteral("tel")};
    TovikEmergencySheet *sheet = openSheet(panel);
    ASSERT_NE(sheet, nullptr);
    const QStringList texts = [&] {
        QStringList all;
        for (const QLabel *label : sheet->findChildren<QLabel *>())
            all << label->text();
        return all;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("10:00 – 12:00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("14:00 – 17:00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Im Büro")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Beim Klienten vor Ort")));
    // Both actions, each with the number, whatever the system can open.
    EXPECT_TRUE(sheet->callAction()->isVisible());
    EXPECT_TRUE(sheet->smsAction()->isVisible());
    // The display form has spaces for reading, while the link further down carries the same number
    // without them.
    const QString number = AppSettings::instance().phoneNumberDisplay();
    EXPECT_EQ(sheet->callAction()->title(), QStringLiteral("Jetzt anrufen"));
    EXPECT_EQ(sheet->callAction()->detail(), number);
    EXPECT_EQ(sheet->smsAction()->detail(), number);
    EXPECT_EQ(number, QStringLiteral("+49 30 23125 640"));

    QTest::mouseClick(sheet->callAction(), Qt::LeftButton);
    // The launch may come after the click has returned, so the test waits for it. From here on the
    // sheet's pointer is compared but not followed, as the tap has closed it.
    ASSERT_TRUE(waitUntil([&] { return !launcher->launched.isEmpty(); }));
    EXPECT_NE(navigator->top(), sheet);
    EXPECT_EQ(launcher->launched, (QList<QUrl>{QUrl(QStringLiteral("tel:+493023125640"))}));
}

TEST_F(TovikWelcomeTest, TextMessageActionSendsTheEncodedBody)
{
    TovikWelcome *panel = addPanel();
    launcher->launchableSchemes = {QStringLiteral("sms")};
    TovikEmergencySheet *sheet = openSheet(panel);
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->smsAction()->isVisible());
    QTest::mouseClick(sheet->smsAction(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !launcher->launched.isEmpty(); }));
    // The dash and both umlauts leave as UTF-8 escapes and the spaces as plus signs, in the same
    // form the link helper is tested for above.
    EXPECT_EQ(launcher->launched.first().toString(QUrl::FullyEncoded),
              QStringLiteral("sms:+493023125640?body=Notfall+KALVORO+e.V.+%E2%80%94+bitte+ruft+"
                             "mich+so+schnell+wie+m%C3%B6glich+zur%C3%BCck."));
}

TEST_F(TovikWelcomeTest, WithoutAHandlerTheSheetKeepsItsActionsAndATapOnlyCloses)
{
    TovikWelcome *panel = addPanel();
    // No scheme was declared launchable, so the fake launcher turns down every link in this test.
    TovikEmergencySheet *sheet = openSheet(panel);
    ASSERT_NE(sheet, nullptr);
    // Laid out once: nothing pops in after the sheet opened.
    const QSize opened = sheet->size();
    spinFor(100ms);
    EXPECT_EQ(sheet->size(), opened);
    EXPECT_TRUE(sheet->callAction()->isVisible());
    EXPECT_TRUE(sheet->smsAction()->isVisible());
    EXPECT_EQ(sheet->closeButton()->text(), QStringLiteral("Schließen"));

    // The desktop has no telephone program: the tap closes the sheet and nothing else happens.
    QTest::mouseClick(sheet->callAction(), Qt::LeftButton);
    EXPECT_NE(navigator->top(), sheet);
    // Leaves time for a late launch, so the empty list below means there was none.
    spinFor(50ms);
    EXPECT_TRUE(launcher->launched.isEmpty());
    // A single question, for the link that was tapped: opening the sheet asked the launcher
    // nothing.
    EXPECT_EQ(launcher->asked, (QList<QUrl>{QUrl(QStringLiteral("tel:+493023125640"))}));

    // Without any launcher the sheet still opens with both actions, and the close button closes.
    PlatformRegistry::instance().remove<Launcher>();
    TovikEmergencySheet *bare = openSheet(panel);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->smsAction()->isVisible());
    // With no launcher registered, the tap must still close the sheet and do no harm.
    QTest::mouseClick(bare->smsAction(), Qt::LeftButton);
    EXPECT_NE(navigator->top(), bare);
    spinFor(50ms);
    EXPECT_TRUE(launcher->launched.isEmpty());
}
