/*
 * Runs the wizard screen through stage 1b with a scripted age verdict and checks which page
 * follows. Each test sets the fake API's answer and calls submitBirthDate, which opens the wizard,
 * waits for the stage and presses its button. The test then waits for the resulting phase or step
 * and checks the page shown or the saves the fake recorded. The clock is fixed before the window
 * is built, so ages come out the same on every run.
 */
#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_duplicate_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "screens/wizard/wizard_stufe_1b_screen.h"
#include "services/core/logger_service.h"
#include "support/fake_storage.h"
#include "support/fake_wizard_api.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using AgeFlowJson = nlohmann::ordered_json;

// Stage 1b inside the wizard: the verdict of the age check decides between the gate, the
// duplicate notice, the parent's stage and stage 1c.
class WizardAgeCheckFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // On 1 June 2025 somebody born on 17 May 2012 has already had that year's birthday and is
        // 13, which the gate test relies on.
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
        LoggerService::instance().resetForTests();
        window = std::make_unique<QWidget>();
        first = new Page();
        navigator = showNavigator(*window, {480, 900}, first);
    }
    void TearDown() override
    {
        // The widgets go first, while the clock is still fixed and the fakes, being fixture
        // members, still exist.
        window.reset();
        Clock::reset();
    }

    // Opens the wizard on stage 1b, picks a birth date and presses "Weiter". (A saved birth
    // date of a 13-year-old would show the gate at once.)
    void submitBirthDate(QDate date)
    {
        api.startResult = WizardStartResult{WizardStep::stufe1b};
        WizardState state;
        state.data = AgeFlowJson{{"geburtsort", "Köln"}};
        api.state = state;
        wizard = new WizardScreen();
        navigator->push(wizard);
        // The stage can be fetched only once loading is over. A failed ASSERT returns from this
        // helper alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(waitUntil([&] { return wizard->phase() != WizardScreen::Phase::loading; }));
        auto *stage = qobject_cast<WizardStufe1bScreen *>(wizard->currentPage());
        ASSERT_NE(stage, nullptr);
        stage->setBirthDate(date);
        QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
    }

    ScopedCatalogue catalogue;
    FakeStorage storage;
    FakeWizardApi api;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    // A QPointer turns null when its page is deleted, so neither pointer can dangle between
    // rounds.
    QPointer<Page> first;
    QPointer<WizardScreen> wizard;
};

TEST_F(WizardAgeCheckFlowTest, TooYoungShowsTheGateWithTheAgeAndSavesNothing)
{
    // The age verdict outranks a duplicate: with or without a login action, the gate must come up.
    for (const bool withDuplicate : {false, true}) {
        SCOPED_TRACE(withDuplicate);
        api.saves.clear();
        api.ageResult = WizardCheckAgeResult{
            WizardAgeStatus::tooYoung,
            withDuplicate ? std::optional(WizardDuplicateAction::login) : std::nullopt};
        ASSERT_NO_FATAL_FAILURE(submitBirthDate(QDate(2012, 5, 17)));
        ASSERT_TRUE(waitUntil([&] { return wizard->phase() == WizardScreen::Phase::ageGate; }));
        EXPECT_TRUE(api.saves.isEmpty());
        auto *gate = qobject_cast<WizardAgeGateScreen *>(wizard->currentPage());
        ASSERT_NE(gate, nullptr);
        // The two numbers belong together: 13 now plus 3 years of waiting makes 16.
        EXPECT_TRUE(gate->bodyText().contains(QStringLiteral("Du bist 13 ")));
        EXPECT_TRUE(gate->bodyText().contains(QStringLiteral("in 3 Jahren")));
        // Going home must uncover the first page again; the next round pushes its new wizard on
        // top of it.
        QTest::mouseClick(gate->homeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return navigator->top() == first; }));
    }
}

TEST_F(WizardAgeCheckFlowTest, ADuplicateIsSavedFirstAndThenShown)
{
    // The flag says whether the notice's colour must hold more red than blue.
    const std::pair<WizardDuplicateAction, bool> cases[] = {
        {WizardDuplicateAction::recentlyWithdrawn, true},
        {WizardDuplicateAction::pending, false},
    };
    for (const auto &[action, red] : cases) {
        api.saves.clear();
        // indexOf finds the first match, so entries left from the previous round would be compared
        // instead of this round's.
        api.calls.clear();
        api.ageResult = WizardCheckAgeResult{WizardAgeStatus::ok, action};
        ASSERT_NO_FATAL_FAILURE(submitBirthDate(QDate(1990, 4, 2)));
        ASSERT_TRUE(
            waitUntil([&] { return wizard->phase() == WizardScreen::Phase::duplicateFound; }));
        ASSERT_EQ(api.saves.size(), 1);
        EXPECT_EQ(api.saves.first().first, WizardStep::stufe1b);
        // The save has to follow the check directly: with checkAge at index 2, saveStep must be at
        // 3.
        EXPECT_EQ(api.calls.indexOf(QStringLiteral("checkAge")) + 1,
                  api.calls.indexOf(QStringLiteral("saveStep")));
        auto *notice = qobject_cast<WizardDuplicateScreen *>(wizard->currentPage());
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->action(), action);
        EXPECT_EQ(notice->caseColor().red() > notice->caseColor().blue(), red);
        navigator->pop();
    }
}

TEST_F(WizardAgeCheckFlowTest, AnAdultSkipsTheParentsStage)
{
    // With an ok verdict and no duplicate, stage 1b is saved once and the wizard moves straight to
    // 1c.
    api.ageResult = WizardCheckAgeResult{WizardAgeStatus::ok, std::nullopt};
    ASSERT_NO_FATAL_FAILURE(submitBirthDate(QDate(1990, 4, 2)));
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe1c; }));
    EXPECT_EQ(api.saves.size(), 1);
}
