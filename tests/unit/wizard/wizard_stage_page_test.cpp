/*
 * Exercises the common behaviour of wizard stage pages through a small stage of its own, together
 * with the step shell around it and the choice card. A press on the next button passes through the
 * form, the checks outside the form and the save, and only a successful save reaches the next
 * action with the answers. The fake API can hold a save open, which lets the tests look at the
 * busy state or close the page in the middle. Back requests by button, key or navigator all end in
 * the same back action.
 */
#include "support/wizard_stage_fixture.h"

#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/wizard/wizard_stage_page.h"
#include "support/fake_wizard_api.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/pill.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using StagePageJson = WizardStageFixture::StageJson;

namespace {

// A stage with one required text field and a choice that must be made, as the real stages
// have them.
class TestStage : public WizardStagePage
{
public:
    TestStage(Next onNext, Back onBack)
        : WizardStagePage(WizardStep::stufe1a, WizardData(), std::move(onNext), std::move(onBack))
    {
        auto *content = new QWidget();
        auto *column = new QVBoxLayout(content);
        field = new QLineEdit();
        column->addWidget(field);
        fieldError = new QLabel();
        column->addWidget(fieldError);
        setStageContent(content);
        // Comes after the base constructor because a virtual call made in there would not reach
        // the title and prompt overrides below.
        retranslate();
    }

    QLineEdit *field = nullptr;
    QLabel *fieldError = nullptr;
    // Starts as true, so only a test that clears it meets the warning in checkBeforeSave().
    bool choiceMade = true;

protected:
    QString stageTitle(const AppLocalizations &texts) const override
    {
        return texts.wizardStufe1aTitle();
    }
    QString stagePrompt(const AppLocalizations &texts) const override
    {
        return texts.wizardStufe1aPrompt();
    }
    // Blanks alone do not count as input. The message is set on every run, so a valid field also
    // clears the error of an earlier attempt.
    bool validateForm() override
    {
        const bool valid = !field->text().trimmed().isEmpty();
        fieldError->setText(valid ? QString() : QStringLiteral("Dieses Feld ist erforderlich"));
        return valid;
    }
    // An empty result lets the save go ahead; a notice stops it and is shown in the snackbar.
    std::optional<Notice> checkBeforeSave() override
    {
        if (choiceMade)
            return std::nullopt;
        return Notice{QStringLiteral("Bitte wählen"), Snackbar::Kind::Warning};
    }
    // The text is trimmed only in what is saved: "  Erika " goes out as "Erika" while the field
    // keeps its blanks.
    WizardStageAnswers stageData() const override
    {
        WizardStageAnswers saved;
        saved.setText("vorname", field->text().trimmed());
        return saved;
    }
};

} // namespace

class WizardStagePageTest : public WizardStageFixture
{
protected:
    TestStage *open(bool withBack = true)
    {
        // Left empty, it stands for a page without a back action.
        WizardStagePage::Back back;
        if (withBack)
            back = [this] { ++backs; };
        page = new TestStage(next(), back);
        navigator->push(page);
        return page;
    }

    // Becomes null by itself when the page is destroyed, so it cannot dangle after a pop.
    QPointer<TestStage> page;
    int backs = 0;
};

// The rules behind the table: the top back button follows hasBack alone and stays usable while
// busy. The bottom one is shown with hasBack but is active only when not busy. The next button
// needs hasNext and no busy state.
TEST_F(WizardStagePageTest, TheShellFollowsBackNextAndBusy)
{
    struct Case
    {
        bool hasBack;
        bool hasNext;
        bool busy;
        bool topBack;
        bool bottomShown;
        bool bottomActive;
        bool next;
    };
    const Case cases[] = {
        {true, true, false, true, true, true, true},
        {true, true, true, true, true, false, false},
        {true, false, false, true, true, true, false},
        {false, true, false, false, false, false, true},
        {false, false, true, false, false, false, false},
    };
    WizardStepShell shell;
    shell.resize(480, 800);
    // A child widget counts as visible only once its window is shown, so the isVisible() checks
    // need this.
    shell.show();
    // One shell runs through all the cases, so each apply() also has to undo the state before it,
    // such as the bottom button that disappears between the third and the fourth case.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasBack << c.hasNext << c.busy);
        shell.apply({QStringLiteral("Schritt 1 von 8 · Identität"), QStringLiteral("Hallo"),
                     c.hasBack, c.hasNext, c.busy});
        EXPECT_EQ(shell.topBackButton()->isEnabled(), c.topBack);
        EXPECT_EQ(shell.bottomBackButton()->isVisible(), c.bottomShown);
        EXPECT_EQ(shell.bottomBackButton()->isEnabled(), c.bottomActive);
        EXPECT_EQ(shell.nextButton()->isEnabled(), c.next);
        // The arrow depends on busy alone; in the third case it is there although the button is
        // disabled.
        EXPECT_EQ(shell.nextButton()->showsArrow(), !c.busy);
        EXPECT_TRUE(shell.chatButton()->isEnabled());
        EXPECT_EQ(shell.promptLabel()->text(), QStringLiteral("Hallo"));
    }
    EXPECT_FALSE(shell.topBackButton()->accessibleName().isEmpty());
    EXPECT_EQ(shell.chatButton()->accessibleName(), QStringLiteral("Lass uns reden"));
    EXPECT_EQ(shell.nextButton()->text(), QStringLiteral("Weiter"));
}

TEST_F(WizardStagePageTest, TheMemberNumberShowsOnceTheServerHandedOneOut)
{
    WizardStepShell shell;
    shell.show();
    shell.apply({});
    EXPECT_FALSE(shell.numberPill()->isVisible());
    // Changing the number does not redraw anything. The pill appears with the next apply().
    api.number = QStringLiteral("A10042");
    EXPECT_FALSE(shell.numberPill()->isVisible()) << "read at the next drawing";
    shell.apply({});
    EXPECT_TRUE(shell.numberPill()->isVisible());
    EXPECT_EQ(shell.numberPill()->text(), QStringLiteral("A10042"));
}

TEST_F(WizardStagePageTest, SubmittingValidatesChecksSavesAndMovesOn)
{
    open();
    WizardStepShell *shell = page->shell();
    EXPECT_EQ(shell->state().title, QStringLiteral("Schritt 1 von 8 · Identität"));

    // The form first: nothing is sent.
    QTest::mouseClick(shell->nextButton(), Qt::LeftButton);
    EXPECT_EQ(page->fieldError->text(), QStringLiteral("Dieses Feld ist erforderlich"));
    EXPECT_TRUE(api.saves.isEmpty());

    // Then the checks outside the form, with their notice.
    page->field->setText(QStringLiteral("  Erika "));
    // The field is valid by now, so this press gets past the form and stops at the choice.
    page->choiceMade = false;
    QTest::mouseClick(shell->nextButton(), Qt::LeftButton);
    EXPECT_EQ(navigator->snackbar()->text(), QStringLiteral("Bitte wählen"));
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Warning);
    EXPECT_TRUE(api.saves.isEmpty());

    // A failed save: the red notice, the input stays, "Weiter" works again.
    page->choiceMade = true;
    api.saveResult = false;
    QTest::mouseClick(shell->nextButton(), Qt::LeftButton);
    // The page is also not busy before a save begins, so the wait asks for the recorded save as
    // well.
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && api.saves.size() == 1; }));
    EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    EXPECT_EQ(page->field->text(), QStringLiteral("  Erika "));
    EXPECT_TRUE(nexts.isEmpty());
    EXPECT_TRUE(shell->nextButton()->isEnabled());

    // A save under way: busy, one save for two presses; then the next action with the data.
    api.saveResult = true;
    // Keeps the save pending until release(), so that the busy state can be examined.
    api.hold(QStringLiteral("saveStep"));
    QTest::mouseClick(shell->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("saveStep")) == 1; }));
    EXPECT_TRUE(page->isBusy());
    EXPECT_FALSE(shell->nextButton()->isEnabled());
    EXPECT_FALSE(shell->nextButton()->showsArrow());
    EXPECT_FALSE(shell->bottomBackButton()->isEnabled());
    EXPECT_TRUE(shell->topBackButton()->isEnabled());
    // Called directly because the disabled button would swallow a click. This way the page's own
    // guard against a second save is tested.
    page->submit();
    // The failed save and the one now held; a third would mean that the second press was sent too.
    EXPECT_EQ(api.saves.size(), 2);
    api.release(QStringLiteral("saveStep"));
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    EXPECT_EQ(api.saves.size(), 2);
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1a);
    EXPECT_EQ(nexts.first(), WizardStageAnswers(StagePageJson{{"vorname", "Erika"}}));
    EXPECT_EQ(page->saved(), nexts.first());
}

TEST_F(WizardStagePageTest, APageClosedDuringItsSaveDoesNothingMore)
{
    open();
    page->field->setText(QStringLiteral("Erika"));
    api.hold(QStringLiteral("saveStep"));
    page->submit();
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("saveStep")) == 1; }));
    // The page goes away while its save is still open, so the answer released next finds nobody
    // waiting for it.
    navigator->pop();
    api.release(QStringLiteral("saveStep"));
    // There is no condition to wait for when nothing should happen, so the event loop gets some
    // time in which a wrong call or notice would show up.
    spinFor(50ms);
    EXPECT_TRUE(nexts.isEmpty());
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

TEST_F(WizardStagePageTest, BackRequestsRunTheBackActionAndNeverLeaveByThemselves)
{
    open();
    // The page turns the request down and runs its back action instead, which is why the result is
    // false while the counter goes up.
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(backs, 1);
    // The key goes to the text field, so this also shows that a focused input does not keep Escape
    // from the page.
    QTest::keyClick(page->field, Qt::Key_Escape);
    EXPECT_EQ(backs, 2);
    QTest::mouseClick(page->shell()->topBackButton(), Qt::LeftButton);
    QTest::mouseClick(page->shell()->bottomBackButton(), Qt::LeftButton);
    // One more for each of the two buttons, on top of the two requests before.
    EXPECT_EQ(backs, 4);
    EXPECT_EQ(navigator->top(), page);

    // Without a back action (a correction page) the requests are ignored.
    navigator->pop();
    open(false);
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(navigator->top(), page);
    EXPECT_FALSE(page->shell()->topBackButton()->isEnabled());
    EXPECT_FALSE(page->shell()->bottomBackButton()->isVisible());
}

TEST_F(WizardStagePageTest, ARoundTripToTheChatKeepsWhatWasTyped)
{
    open();
    page->field->setText(QStringLiteral("Erika Mustermann"));
    page->field->setFocus();
    QTest::mouseClick(page->shell()->chatButton(), Qt::LeftButton);
    ASSERT_NE(qobject_cast<AnonymousChatScreen *>(navigator->top()), nullptr);
    // The chat lets itself be closed, in contrast to a stage page, and the same stage object is on
    // top again.
    EXPECT_TRUE(navigator->maybePop());
    ASSERT_EQ(navigator->top(), page);
    EXPECT_EQ(page->field->text(), QStringLiteral("Erika Mustermann"));
    EXPECT_TRUE(api.saves.isEmpty());
}

TEST(WizardChoiceCardTest, AChoiceReportsClicksUnlessLocked)
{
    WizardChoiceCard card;
    card.setTitle(QStringLiteral("SEPA-Lastschrift"));
    card.setBody(QStringLiteral("Bequem per Lastschrift"));
    card.resize(320, 80);
    card.show();
    QSignalSpy clicked(&card, &WizardChoiceCard::clicked);
    EXPECT_EQ(card.accessibleName(), QStringLiteral("SEPA-Lastschrift"));

    QTest::mouseClick(&card, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    // A click only emits the signal; the selection changes through setSelected() alone.
    EXPECT_FALSE(card.isSelected()) << "the page decides";
    card.setSelected(true);
    EXPECT_TRUE(card.isSelected());
    QTest::mouseClick(&card, Qt::LeftButton);
    // A second click does not toggle the card off either.
    EXPECT_TRUE(card.isSelected());

    card.setSelected(false);
    card.setLocked(true, QStringLiteral("Bald verfügbar"));
    EXPECT_TRUE(card.isLocked());
    EXPECT_EQ(card.badgeText(), QStringLiteral("Bald verfügbar"));
    QTest::mouseClick(&card, Qt::LeftButton);
    // Still the two clicks from before the lock; the third one was not reported.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_FALSE(card.isEnabled());
}
