/*
 * Each test pushes a screen onto a navigator in a real window and plays the visitor by moving a
 * manual clock and clicking. The clock decides which bubbles and buttons are visible, so the
 * entrance delays cost no real time. The intro saves through a fake api, which records the calls
 * and can hold them unanswered, and runs its callback once the save has ended; the other two
 * screens run theirs on the click. Where a test loops, each case gets a new screen, while the
 * fixture's clock and api carry on.
 */
#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_duplicate_screen.h"
#include "screens/wizard/wizard_intro_screen.h"
#include "support/fake_wizard_api.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/wizard/wizard_bubble.h"
#include "widgets/wizard/wizard_chat_card.h"
#include "widgets/wizard/wizard_next_button.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// The pages outside the numbered stages: the intro's timeline and its one start, the age gate's
// years and the duplicate notice's cases, and the ways out of them.
class WizardGatesTest : public ::testing::Test
{
protected:
    // The plain page at the bottom of the stack gives a pushed screen something to return to.
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        first = new Page();
        navigator = showNavigator(*window, {480, 900}, first);
    }
    // Destroys the window and the widgets in it while the timers, the api and the catalogue still
    // exist.
    void TearDown() override { window.reset(); }

    // isVisible is true only if the bubble and its parents are shown, so bubbles of a screen that
    // is not on display count as zero.
    int visibleBubbles(WizardIntroScreen *intro) const
    {
        int shown = 0;
        for (WizardBubble *bubble : intro->bubbles())
            shown += bubble->isVisible() ? 1 : 0;
        return shown;
    }

    ScopedCatalogue catalogue;
    FakeWizardApi api;
    ManualTimers timers;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    // Turns null if the page is destroyed, so comparing it with the top page never touches a
    // dangling pointer.
    QPointer<Page> first;
};

TEST_F(WizardGatesTest, TheIntroTellsItsBubblesInTurnAndOffersTheStartLast)
{
    auto *intro = new WizardIntroScreen([] {});
    navigator->push(intro);
    QCoreApplication::processEvents();
    // Times count from the push. 2999 ms and 3000 ms straddle the second bubble's entrance, and at
    // 20000 ms there are still five because the sixth comes later.
    const std::pair<std::chrono::milliseconds, int> bubblesAt[] = {
        {0ms, 1}, {2999ms, 1}, {3000ms, 2}, {7000ms, 3}, {12000ms, 4}, {17000ms, 5}, {20000ms, 5},
    };
    for (const auto &[at, count] : bubblesAt) {
        // The table holds absolute times but advance takes a step: from the 3000 ms row to the
        // 7000 ms row the clock moves by 4000 ms.
        timers.advance(at - timers.now());
        EXPECT_EQ(visibleBubbles(intro), count) << at.count();
    }
    EXPECT_FALSE(intro->startButton()->isVisible()) << "hidden at 20 s";
    timers.advance(5000ms);
    EXPECT_EQ(visibleBubbles(intro), 6);
    EXPECT_TRUE(intro->startButton()->isVisible()) << "shown by 25 s";
    EXPECT_EQ(intro->startButton()->text(), QStringLiteral("Lass uns anfangen"));
    EXPECT_EQ(
        intro->bubbles().first()->text(),
        QStringLiteral("Hallo, Besucher! 👋 Danke, dass du Teil unserer Familie werden möchtest."));
    // Catalogue texts are plain: their emphasis marks show as they are.
    EXPECT_TRUE(intro->bubbles().at(3)->text().contains(QStringLiteral("**1. August 2025**")));
    EXPECT_EQ(intro->bubbles().at(3)->textLabel()->textFormat(), Qt::PlainText);
}

TEST_F(WizardGatesTest, TheIntroStartsOnceAndMovesOnWhateverTheSaveAnswers)
{
    for (const bool saveResult : {true, false}) {
        SCOPED_TRACE(saveResult);
        // The api outlives a round, so the first round's save must go or the second round would
        // count two.
        api.saves.clear();
        api.saveResult = saveResult;
        int nexts = 0;
        auto *intro = new WizardIntroScreen([&] { ++nexts; });
        navigator->push(intro);
        timers.advance(25s);
        // Holding the save keeps the screen busy long enough to inspect it and to try starting
        // again.
        api.hold(QStringLiteral("saveStep"));
        QTest::mouseClick(intro->startButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("saveStep")) == 1; }));
        EXPECT_TRUE(intro->isBusy());
        EXPECT_FALSE(intro->startButton()->isEnabled());
        EXPECT_TRUE(intro->startButton()->isBusy());
        // Two further attempts while the save is held: a direct call, which bypasses the disabled
        // button, and another click. Neither may add a save or a second run of the callback.
        intro->start();
        QTest::mouseClick(intro->startButton(), Qt::LeftButton);
        api.release(QStringLiteral("saveStep"));
        ASSERT_TRUE(waitUntil([&] { return nexts == 1; }));
        // A surplus callback could arrive just after the first, so the event loop runs on before
        // the final count.
        spinFor(20ms);
        EXPECT_EQ(nexts, 1);
        ASSERT_EQ(api.saves.size(), 1);
        EXPECT_EQ(api.saves.first().first, WizardStep::introDone);
        EXPECT_EQ(api.saves.first().second.dump(), "{}");
        navigator->pop();
    }
}

TEST_F(WizardGatesTest, TheIntrosBackArrowLeavesTheWizard)
{
    auto *intro = new WizardIntroScreen([] {});
    navigator->push(intro);
    EXPECT_EQ(intro->backButton()->accessibleName(), QStringLiteral("Zurück"));
    QTest::mouseClick(intro->backButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == first; }));
    // Leaving by the arrow does not finish the intro, so no step may be saved.
    EXPECT_TRUE(api.saves.isEmpty());
}

TEST_F(WizardGatesTest, TheAgeGateCountsTheYearsLeftAndLeadsHome)
{
    // Age and expected years left to 16: 12 gives 16 - 12 = 4. Age 16 would give 0, but 1 is
    // expected, so the count has a floor of one.
    const std::tuple<int, int> cases[] = {{12, 4}, {13, 3}, {15, 1}, {16, 1}, {0, 16}};
    for (const auto &[age, years] : cases) {
        SCOPED_TRACE(age);
        int homes = 0;
        auto *gate = new WizardAgeGateScreen(age, [&] { ++homes; });
        navigator->push(gate);
        EXPECT_EQ(gate->yearsLeft(), years);
        // Chained arg calls fill the lowest placeholder first, so the age goes into %1 and the
        // years into %2.
        EXPECT_EQ(gate->bodyText(),
                  QStringLiteral("Unsere Satzung sagt, du musst mindestens 16 sein, um Mitglied zu "
                                 "werden. Du bist %1 — ich hoffe, wir sehen uns in %2 Jahren "
                                 "wieder! 🌱")
                      .arg(age)
                      .arg(years));
        EXPECT_EQ(gate->homeButton()->text(), QStringLiteral("Zurück zum Start"));
        QTest::mouseClick(gate->homeButton(), Qt::LeftButton);
        EXPECT_EQ(homes, 1);
        navigator->pop();
    }
}

TEST_F(WizardGatesTest, TheAgeGateEntersInTurnAndOpensTheChatAboveItself)
{
    auto *gate = new WizardAgeGateScreen(13, [] {});
    navigator->push(gate);
    QCoreApplication::processEvents();
    EXPECT_TRUE(gate->badge()->isVisible());
    EXPECT_FALSE(gate->firstBubble()->isVisible());
    // The steps add up: the first bubble is there by 200 ms and the second by 200 + 400 = 600 ms.
    timers.advance(200ms);
    EXPECT_TRUE(gate->firstBubble()->isVisible());
    EXPECT_FALSE(gate->secondBubble()->isVisible());
    timers.advance(400ms);
    EXPECT_TRUE(gate->secondBubble()->isVisible());
    // The chat is pushed over the gate instead of replacing it, so a single pop brings the same
    // gate back.
    QTest::mouseClick(gate->chatCard(), Qt::LeftButton);
    EXPECT_NE(qobject_cast<AnonymousChatScreen *>(navigator->top()), nullptr);
    navigator->pop();
    EXPECT_EQ(navigator->top(), gate);
}

TEST_F(WizardGatesTest, EachDuplicateCaseHasItsTitleAndColour)
{
    // The last field tells whether a reddish colour is expected, which holds for recentlyWithdrawn
    // alone.
    const std::tuple<WizardDuplicateAction, const char *, bool> cases[] = {
        {WizardDuplicateAction::login, "Du scheinst bereits Mitglied zu sein", false},
        {WizardDuplicateAction::pending, "Dein Antrag ist bereits bei uns", false},
        {WizardDuplicateAction::recentlyWithdrawn, "Wir können den Antrag jetzt nicht bearbeiten",
         true},
        {WizardDuplicateAction::previouslyWithdrawn, "Du hattest schon einmal einen Antrag", false},
        {WizardDuplicateAction::callUs, "Bitte ruf uns an", false},
    };
    for (const auto &[action, title, red] : cases) {
        SCOPED_TRACE(title);
        int closes = 0;
        auto *notice = new WizardDuplicateScreen(action, [&] { ++closes; });
        navigator->push(notice);
        QCoreApplication::processEvents();
        EXPECT_EQ(notice->titleText(), QString::fromUtf8(title));
        const QColor colour = notice->caseColor();
        // Comparing two channels leaves the exact shade free to change. Equal channels count as
        // not red.
        EXPECT_EQ(colour.red() > colour.blue(), red);
        EXPECT_FALSE(notice->homeButton()->isVisible());
        // The way out is hidden right after the push and must be there, with the chat card, by 900
        // ms.
        timers.advance(900ms);
        EXPECT_TRUE(notice->homeButton()->isVisible());
        EXPECT_TRUE(notice->chatCard()->isVisible());
        EXPECT_EQ(notice->homeButton()->text(), QStringLiteral("Zurück zum Start"));
        QTest::mouseClick(notice->homeButton(), Qt::LeftButton);
        EXPECT_EQ(closes, 1);
        navigator->pop();
    }
}
