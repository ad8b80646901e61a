/*
 * Exercises the page shown after an application has been submitted, from its first status check to
 * withdrawal. Each test scripts the answers of FakeWizardApi, pushes a WizardFinalScreen above a
 * plain home page and moves ManualTimers forward, so 30-second polls pass at once. Poll answers
 * feed the page's summary, which the status card shows and the review sheet picks up when it is
 * opened or a row is toggled. A correction started from the page pushes stage pages on the same
 * navigator and ends with a new status check. The recorded API calls, in order, serve as evidence
 * for most flows.
 */
#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_final_screen.h"
#include "screens/wizard/wizard_stage_page.h"
#include "screens/wizard/wizard_stufe_1b_screen.h"
#include "screens/wizard/wizard_stufe_3_screen.h"
#include "screens/wizard/wizard_stufe_4_screen.h"
#include "screens/wizard/wizard_stufe_5_screen.h"
#include "services/wizard/wizard_answers.h"
#include "services/wizard/wizard_financial_situation.h"
#include "services/wizard/wizard_service.h"
#include "support/fake_wizard_api.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/underlined_link.h"
#include "widgets/wizard/wizard_chat_card.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_status_card.h"
#include "widgets/wizard/wizard_stufe_row.h"
#include "widgets/wizard/wizard_stufen_sheet.h"
#include "widgets/wizard/wizard_withdraw_dialog.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using FinalJson = nlohmann::ordered_json;

namespace {

// Sends the records through the application's own parser instead of filling the probe by hand, so
// the tests see what a server answer would produce. The result is dereferenced unchecked, so the
// answer must stay one that the parser accepts.
WizardStatusProbe finalProbe(const FinalJson &stufen, bool active = false)
{
    FinalJson answer{{"success", true},
                     {"status", "neu"},
                     {"user_id", 7},
                     {"is_active", active},
                     {"stufen", stufen}};
    return *WizardAnswers::statusProbe(answer);
}

// A stage counts as validated with two approvals, which is why both are listed; the status alone
// is not enough. In the braces, the innermost pair becomes an object and the level around the
// objects becomes the array, so dropping a level would change the JSON's shape.
FinalJson finalApproved(int stufe)
{
    return FinalJson{{"stufe", stufe},
                     {"status", "geprueft"},
                     {"approvals", {{{"decision", "geprueft"}}, {{"decision", "geprueft"}}}}};
}

// The status makes it a rejection; no approvals are needed. Line breaks in the note separate its
// entries, as the sheet test shows.
FinalJson finalRejected(int stufe, const char *note = "Bitte prüfen")
{
    return FinalJson{{"stufe", stufe}, {"status", "abgelehnt"}, {"notiz", note}};
}

} // namespace

// The status page of a submitted application over scripted registration answers, with its
// timers on a virtual clock: the poll, the status card, withdrawal, the review sheet and
// corrections.
class WizardFinalScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The date is pinned before any page exists, because ages and poll times are worked out
        // from it.
        timers.pinClock(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        window = std::make_unique<QWidget>();
        // A page below the final screen, so a test can tell that the final screen has left the
        // navigator.
        home = new Page();
        navigator = showNavigator(*window, {480, 800}, home);
    }
    // Destroys the pages while the fake API, the timers and the catalogue still exist.
    void TearDown() override { window.reset(); }

    // Returns once the first poll has been answered: the events show the page, and advancing by
    // zero fires timers that are due at once. Each call replaces the screen pointer, so tests that
    // open several pages pop the previous one first.
    WizardFinalScreen *open(bool minor = false)
    {
        screen = new WizardFinalScreen(WizardFinalizeResult{QStringLiteral("A10042"), minor, {}});
        navigator->push(screen);
        QCoreApplication::processEvents();
        timers.advance(0ms);
        return screen;
    }

    // Works for adults, since a minor's page has no status card to click. Gives null when
    // something other than the sheet is on top.
    WizardStufenSheet *openSheet()
    {
        QTest::mouseClick(screen->statusCard(), Qt::LeftButton);
        QCoreApplication::processEvents();
        return qobject_cast<WizardStufenSheet *>(navigator->top());
    }

    // The calls made since `from`.
    QStringList callsSince(int from) const { return api.calls.mid(from); }

    // Returns empty text while no notice is showing, so the text of an earlier one is not mistaken
    // for a current one.
    QString snackbarText() const
    {
        return navigator->snackbar()->isShowing() ? navigator->snackbar()->text() : QString();
    }

    template <typename T> T *topAs() const { return qobject_cast<T *>(navigator->top()); }

    // Waits until the page on top is of type T.
    template <typename T> T *waitForTop()
    {
        // The outcome of the wait is dropped on purpose: after a timeout the cast below gives
        // null, which callers assert against before they use the page.
        waitUntil([&] { return topAs<T>() != nullptr; });
        return topAs<T>();
    }

    // Members are destroyed in reverse order, so the catalogue, timers and API outlive whatever is
    // declared after them.
    ScopedCatalogue catalogue;
    ManualTimers timers;
    FakeWizardApi api;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Page *home = nullptr;
    WizardFinalScreen *screen = nullptr;
};

TEST_F(WizardFinalScreenTest, PollsAtOnceAndEvery30SecondsUntilTheAccountIsActive)
{
    open();
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 1);
    EXPECT_EQ(api.count(QStringLiteral("getState")), 1);
    // Stops one millisecond short of the interval; the next step completes the 30 seconds and
    // brings the second poll.
    timers.advance(29999ms);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 1);
    timers.advance(1ms);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 2);
    EXPECT_EQ(screen->statusCard()->statusLine(),
              catalogue.texts()->wizardFinalTimelineProcessing());

    api.probe = finalProbe(FinalJson::array(), true);
    timers.advance(30s);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 3);
    EXPECT_EQ(screen->statusCard()->statusLine(), QStringLiteral("Konto aktiviert"));
    EXPECT_FALSE(screen->isPolling());
    // Three more intervals without a call show that the timer has really stopped, beyond what
    // isPolling reports.
    timers.advance(90s);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 3);
}

TEST_F(WizardFinalScreenTest, TheCardFollowsTheRecords)
{
    struct Case
    {
        const char *name;
        FinalJson stufen;
        bool active;
        QString status;
        QString steps;
        bool ticks;
        int bar;
    };
    // Stage 4 has the checked status but a single approval, so it must not be counted: the card
    // has to say 3/8.
    FinalJson threeAndOne = FinalJson::array(
        {finalApproved(1), finalApproved(2), finalApproved(3),
         FinalJson{
             {"stufe", 4}, {"status", "geprueft"}, {"approvals", {{{"decision", "geprueft"}}}}}});
    FinalJson seven = FinalJson::array();
    for (int stufe = 1; stufe <= 7; ++stufe)
        seven.push_back(finalApproved(stufe));
    FinalJson eight = seven;
    eight.push_back(finalApproved(8));
    const QString processing = catalogue.texts()->wizardFinalTimelineProcessing();
    // The bar runs in thousandths: 3 of 8 is 375 and 7 of 8 is 875. A rejection outranks an active
    // account, so the second case asks for a correction instead of reporting the activation. The
    // tick appears in the last case, where all eight stages are validated and the account is
    // active.
    const Case cases[] = {
        {"three and one", threeAndOne, false, processing,
         QStringLiteral("3/8 Schritte vom Vorstand geprüft"), false, 375},
        {"rejected while active", FinalJson::array({finalRejected(2)}), true,
         QStringLiteral("1 Schritt braucht eine Korrektur"),
         QStringLiteral("0/8 Schritte vom Vorstand geprüft"), false, 0},
        {"seven of eight", seven, false, processing,
         QStringLiteral("7/8 Schritte vom Vorstand geprüft"), false, 875},
        {"eight of eight", eight, true, QStringLiteral("Konto aktiviert"),
         QStringLiteral("8/8 Schritte vom Vorstand geprüft"), true, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        api.probe = finalProbe(c.stufen, c.active);
        open();
        const WizardStatusCard *card = screen->statusCard();
        EXPECT_EQ(card->statusLine(), c.status);
        EXPECT_EQ(card->stepsLine(), c.steps);
        EXPECT_EQ(card->pillTicks(), c.ticks);
        EXPECT_EQ(card->barValue(), c.bar);
        // Removes the page before the next case opens its own.
        navigator->pop();
    }
}

TEST_F(WizardFinalScreenTest, FailedProbesLeaveTheCardInReview)
{
    // An empty probe stands for a check that brought no usable answer. The card then shows an
    // application in review with nothing validated, and polling goes on, so a later answer can
    // still arrive.
    api.probe.reset();
    open();
    EXPECT_EQ(screen->statusCard()->pillText(), QStringLiteral("0/8"));
    EXPECT_TRUE(screen->statusCard()->isPulsing());
    EXPECT_EQ(screen->statusCard()->barValue(), 0);
    timers.advance(30s);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 2);
    EXPECT_TRUE(screen->isPolling());
}

TEST_F(WizardFinalScreenTest, AMinorGetsNoCardButThePollRuns)
{
    open(true);
    EXPECT_EQ(screen->statusCard(), nullptr);
    EXPECT_EQ(screen->titleLabel()->text(), QStringLiteral("Deine Anfrage wurde verschickt 📨"));
    EXPECT_EQ(screen->numberLabel()->text(), QStringLiteral("A10042"));
    // Asks for the sheet directly, as there is no card to click; nothing may open for a minor.
    screen->showStufenSheet();
    EXPECT_EQ(navigator->top(), screen);
    // Two further intervals on top of the first poll make three calls.
    timers.advance(60s);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 3);
}

// Two status checks overlap and are answered in the wrong order. The page has to keep the result
// of the check that was started last, whichever answer arrives last.
TEST_F(WizardFinalScreenTest, ALateOlderAnswerChangesNothing)
{
    api.probe = finalProbe(FinalJson::array({finalRejected(2)}));
    open();
    ASSERT_EQ(screen->summary().rejectedCount, 1);
    // The tick's probe goes out and is held with the stale rejection.
    api.hold(QStringLiteral("checkUserStatus"));
    // The answers are listed in the order of the calls: the stale rejection for the timer's check,
    // the approval for the check after the correction.
    api.probeQueue = {finalProbe(FinalJson::array({finalRejected(2)})),
                      finalProbe(FinalJson::array({finalApproved(2)}))};
    timers.advance(30s);
    ASSERT_EQ(api.waiting(QStringLiteral("checkUserStatus")), 1);
    // A correction of stage 2, left by its back action, checks again.
    screen->correctStufe(2);
    auto *stage = waitForTop<WizardStagePage>();
    ASSERT_NE(stage, nullptr);
    stage->goBack();
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("checkUserStatus")) == 2; }));
    // The re-check answers first, the tick's answer after it.
    api.releaseCall(QStringLiteral("checkUserStatus"), 2);
    ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
    EXPECT_EQ(screen->summary().validatedCount, 1);
    // The older answer arrives now, with its rejection. The counts below must stay as the newer
    // one left them.
    api.releaseCall(QStringLiteral("checkUserStatus"), 1);
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("checkUserStatus")) == 0; }));
    EXPECT_EQ(screen->summary().rejectedCount, 0);
    EXPECT_EQ(screen->summary().validatedCount, 1);
    // Lifts the hold itself, so that later calls of this kind would be answered again.
    api.release(QStringLiteral("checkUserStatus"));
}

TEST_F(WizardFinalScreenTest, BackIsRefusedAndTheElementsEnterInTurn)
{
    open();
    EXPECT_FALSE(screen->chatCard()->isVisible());
    timers.advance(900ms);
    EXPECT_TRUE(screen->chatCard()->isVisible());
    EXPECT_FALSE(screen->withdrawLink()->isVisible());
    // Brings the total to 2999 ms; one more millisecond shows the link at three seconds. That is
    // why the withdrawal tests advance by 3s before they use it.
    timers.advance(2099ms);
    EXPECT_FALSE(screen->withdrawLink()->isVisible());
    timers.advance(1ms);
    EXPECT_TRUE(screen->withdrawLink()->isVisible());

    QTest::keyClick(screen, Qt::Key_Escape);
    // Both ways back are refused, the key and the navigator's own request, so the applicant cannot
    // slip back into the submitted wizard.
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(navigator->top(), screen);

    QTest::mouseClick(screen->chatCard(), Qt::LeftButton);
    EXPECT_NE(topAs<AnonymousChatScreen>(), nullptr);
}

TEST_F(WizardFinalScreenTest, AConfirmedWithdrawalForgetsTheApplicantAndLeaves)
{
    open();
    timers.advance(3s);
    QTest::mouseClick(screen->withdrawLink(), Qt::LeftButton);
    auto *dialog = topAs<WizardWithdrawDialog>();
    ASSERT_NE(dialog, nullptr);
    // Keeping the application is tried first: it must close the dialog without a call and leave
    // the page usable for the second attempt.
    QTest::mouseClick(dialog->keepButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(api.count(QStringLiteral("withdrawRequest")), 0);
    EXPECT_EQ(navigator->top(), screen);

    const int before = int(api.calls.size());
    screen->confirmWithdraw();
    dialog = topAs<WizardWithdrawDialog>();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The order is the point: the server is asked first and the local id is removed after that, so
    // a refusal leaves the applicant with the id still stored.
    EXPECT_EQ(callsSince(before),
              (QStringList{QStringLiteral("withdrawRequest"), QStringLiteral("resetLocal")}));
    EXPECT_TRUE(screen->canLeave());
    EXPECT_TRUE(screen->isWithdrawing());
    EXPECT_FALSE(screen->isPolling());
    QPointer<WizardFinalScreen> alive(screen);
    // The page leaves through a timer with no delay, which on the virtual clock fires only when
    // time is advanced.
    timers.advance(0ms);
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == home; }));
    // Two intervals pass without a second call, so the poll did not outlive the page.
    timers.advance(60s);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 1);
}

TEST_F(WizardFinalScreenTest, AWithdrawalLeavesAlsoWhenTheKeyStoreKeepsTheId)
{
    // The server withdrew the application; only the local id could not be removed (a locked
    // key store): the page leaves as after a full success, without a notice.
    api.resetLocalResult = false;
    open();
    timers.advance(3s);
    screen->confirmWithdraw();
    QTest::mouseClick(topAs<WizardWithdrawDialog>()->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(api.count(QStringLiteral("resetLocal")), 1);
    EXPECT_TRUE(screen->canLeave());
    timers.advance(0ms);
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == home; }));
    // The failed local removal must not be reported, because the withdrawal itself has gone
    // through.
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    timers.advance(60s);
    EXPECT_EQ(api.count(QStringLiteral("checkUserStatus")), 1);
}

TEST_F(WizardFinalScreenTest, ARefusedWithdrawalShowsANoticeAndKeepsThePage)
{
    api.withdrawResult = false;
    open();
    timers.advance(3s);
    screen->confirmWithdraw();
    QTest::mouseClick(topAs<WizardWithdrawDialog>()->confirmButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(snackbarText(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    // After a refusal the local id must stay, or the applicant could no longer follow or withdraw
    // the application. The page returns to its earlier state: link enabled, poll running.
    EXPECT_EQ(api.count(QStringLiteral("resetLocal")), 0);
    EXPECT_FALSE(screen->isWithdrawing());
    EXPECT_TRUE(screen->withdrawLink()->isEnabled());
    EXPECT_TRUE(screen->isPolling());
    EXPECT_EQ(navigator->top(), screen);
}

TEST_F(WizardFinalScreenTest, TheSheetShowsEveryStage)
{
    // Each record covers one rule. Stage 2 has a rejecting vote but is still only filled in, stage
    // 3 has a note of two lines, stage 6 is rejected but cannot be corrected, stage 5 carries both
    // dates, and stages 4, 7 and 8 have no record. Stage 6 stands before stage 5, so rows must be
    // found by number and not by position.
    FinalJson stufen = FinalJson::array(
        {FinalJson{{"stufe", 1},
                   {"status", "ausgefuellt"},
                   {"ausgefuellt_am", "2025-08-03 14:05:00"},
                   {"approvals", {{{"decision", "geprueft"}, {"approver_name", "Ada <b>"}}}}},
         FinalJson{{"stufe", 2},
                   {"status", "ausgefuellt"},
                   {"approvals", {{{"decision", "abgelehnt"}, {"approver_name", "Ben"}}}}},
         finalRejected(3, "Leistungsbescheid: unlesbar\nDatum: fehlt"),
         finalRejected(6, "Bitte erneut lesen"),
         FinalJson{{"stufe", 5},
                   {"status", "geprueft"},
                   {"geprueft_am", "2025-08-04 09:00:00"},
                   {"ausgefuellt_am", "2025-08-03 14:05:00"}}});
    api.probe = finalProbe(stufen);
    WizardState state;
    state.data = FinalJson{{"vorname", "Lena"}, {"mitgliedsart", "ordentlich"}};
    api.state = state;
    open();
    timers.advance(1s);
    WizardStufenSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 8);
    // The sheet may take up to 85 percent of the window, 680 of 800 pixels; the extra one allows
    // for rounding.
    EXPECT_LE(sheet->height(), int(window->height() * 0.85) + 1);

    WizardStufeRow *row = sheet->row(3);
    EXPECT_TRUE(row->isTinted());
    EXPECT_EQ(row->noteEntries(), (QStringList{QStringLiteral("Leistungsbescheid: unlesbar"),
                                               QStringLiteral("Datum: fehlt")}));
    ASSERT_NE(row->correctButton(), nullptr);
    EXPECT_TRUE(row->correctButton()->isEnabled());
    row = sheet->row(6);
    EXPECT_TRUE(row->isTinted());
    EXPECT_EQ(row->noteEntries(), QStringList{QStringLiteral("Bitte erneut lesen")});
    // Rejected, yet without a button: stages 6 to 8 have no page that a correction could reopen.
    EXPECT_EQ(row->correctButton(), nullptr);
    row = sheet->row(2);
    // One rejecting vote does not reject the stage. The record's status decides about tint and
    // button, while the vote appears in the dots.
    EXPECT_FALSE(row->isTinted());
    EXPECT_EQ(row->correctButton(), nullptr);
    EXPECT_EQ(row->dots(), (QStringList{QStringLiteral("rejected"), QStringLiteral("empty")}));
    // With both dates present the date of the check wins over the date of filling in.
    EXPECT_EQ(sheet->row(5)->dateLine(), QStringLiteral("Geprüft am: 04.08.2025 09:00:00"));
    EXPECT_EQ(sheet->row(5)->badgeText(), QStringLiteral("Geprüft"));
    EXPECT_EQ(sheet->row(1)->dateLine(), QStringLiteral("Ausgefüllt am: 03.08.2025 14:05:00"));
    EXPECT_EQ(sheet->row(7)->badgeText(), QStringLiteral("Übersprungen"));
    EXPECT_EQ(sheet->row(7)->dateLine(), QString());
    EXPECT_EQ(sheet->row(7)->dots(),
              (QStringList{QStringLiteral("empty"), QStringLiteral("empty")}));

    // A tap opens a row, a second closes it; one row at a time.
    QTest::mouseClick(sheet->row(1), Qt::LeftButton, {}, QPoint(10, 10));
    row = sheet->row(1);
    ASSERT_TRUE(row->isExpanded());
    // The open row is remembered by the screen and not by the sheet, which is how it survives
    // closing and reopening further down.
    EXPECT_EQ(screen->expandedStufe(), 1);
    EXPECT_EQ(row->shownPreview().first().value, QStringLiteral("Lena"));
    EXPECT_EQ(row->approvalsHeader(), QStringLiteral("Vorstand-Bestätigungen (1/2)"));
    // The name is expected with its angle brackets, so it has to be shown as plain text. The
    // second line stands for the approval still to come.
    EXPECT_EQ(row->approvalLines(),
              (QStringList{QStringLiteral("Ada <b>"), QStringLiteral("Warten auf 2. Vorstand")}));
    QTest::mouseClick(sheet->row(2), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(sheet->row(1)->isExpanded());
    // A rejecting vote does not count as a confirmation, and no line about waiting for a second
    // member follows it.
    EXPECT_EQ(sheet->row(2)->approvalsHeader(), QStringLiteral("Vorstand-Bestätigungen (0/2)"));
    EXPECT_EQ(sheet->row(2)->approvalLines(), QStringList{QStringLiteral("Ben ABGELEHNT")});
    QTest::mouseClick(sheet->row(2), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(screen->expandedStufe().has_value());
    QTest::mouseClick(sheet->row(8), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(sheet->row(8)->shownPreview(),
              (QList<WizardPreviewEntry>{{QStringLiteral("Gelesen am:"), QStringLiteral("—")}}));

    // A poll answer shows at the next toggle, not before.
    api.probe = finalProbe(FinalJson::array({finalApproved(3)}));
    // Together with the second that passed after opening, this crosses the 30-second mark once.
    timers.advance(30s);
    EXPECT_TRUE(sheet->row(3)->isTinted());
    QTest::mouseClick(sheet->row(8), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(sheet->row(3)->isTinted());

    // A click beside it closes it; the open row stays open for the next time.
    QTest::mouseClick(sheet->row(4), Qt::LeftButton, {}, QPoint(10, 10));
    // The sheet lies on an overlay that fills the area around it; a click near the overlay's
    // corner therefore misses the sheet.
    QWidget *overlay = sheet->parentWidget();
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->top(), screen);
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->row(4)->isExpanded());
    // The saved state holds no payment answers, so both entries are still listed, with empty
    // values.
    EXPECT_EQ(sheet->row(4)->shownPreview(),
              (QList<WizardPreviewEntry>{{QStringLiteral("Zahlungsmethode"), QString()},
                                         {QStringLiteral("Zahlungstag"), QString()}}));

    // Dragging it down closes it too.
    QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(100, 10));
    // Pulls from near the top edge 140 pixels down, far enough to count as closing rather than as
    // a slip.
    QTest::mouseMove(sheet, QPoint(100, 150));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(100, 150));
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->top(), screen);
}

TEST_F(WizardFinalScreenTest, ATogglePutsTheNewStateIntoTheSameRows)
{
    api.probe = finalProbe(FinalJson::array({finalApproved(1), finalRejected(3)}));
    open();
    WizardStufenSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Keeps the row pointers. Comparing them later proves that the same widgets were updated;
    // rebuilt rows would be new objects and would lose the keyboard focus.
    const QList<WizardStufeRow *> rows = sheet->rows();
    ASSERT_EQ(rows.size(), 8);

    // Keyboard toggles keep the row and its focus, so the next key reaches it too.
    WizardStufeRow *second = sheet->row(2);
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(sheet->rows(), rows);
    EXPECT_TRUE(second->isExpanded());
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_FALSE(second->isExpanded());
    EXPECT_TRUE(second->hasFocus());

    // A poll answer reaches the open sheet at the next toggle, into the same rows.
    WizardStufeRow *first = sheet->row(1);
    QTest::keyClick(first, Qt::Key_Space);
    ASSERT_TRUE(first->isExpanded());
    // Swaps the situation of the two stages: 1 becomes rejected and 3 approved, so both directions
    // of the change can be seen in rows that already exist.
    api.probe = finalProbe(FinalJson::array({finalRejected(1, "Name: fehlt"), finalApproved(3)}));
    timers.advance(30s);
    EXPECT_FALSE(first->isTinted());
    // Toggling any row brings the whole sheet up to date, so opening row 4 also changes rows 1 and
    // 3.
    QTest::keyClick(sheet->row(4), Qt::Key_Space);
    EXPECT_EQ(sheet->rows(), rows);
    EXPECT_TRUE(sheet->row(4)->isExpanded());
    EXPECT_FALSE(first->isExpanded());
    EXPECT_TRUE(first->isTinted());
    EXPECT_EQ(first->noteEntries(), QStringList{QStringLiteral("Name: fehlt")});
    ASSERT_NE(first->correctButton(), nullptr);
    EXPECT_TRUE(first->correctButton()->isEnabled());
    EXPECT_FALSE(sheet->row(3)->isTinted());
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_TRUE(first->isExpanded());
    EXPECT_FALSE(sheet->row(4)->isExpanded());
    EXPECT_TRUE(first->isTinted());
    EXPECT_EQ(sheet->row(3)->correctButton(), nullptr);
}

TEST_F(WizardFinalScreenTest, CorrectingStageThreeReopensItWithItsNotices)
{
    api.probe = finalProbe(FinalJson::array({finalRejected(3)}));
    WizardState state;
    state.data = FinalJson{{"finanzielle_situation", "buergergeld"}};
    state.leistungsbescheidFiles = {WizardBescheidFile{4711, QStringLiteral("bescheid.pdf")}};
    api.state = state;
    open();
    WizardStufenSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Counted after the sheet is open, so the calls of the first poll stay out of the comparison.
    const int before = int(api.calls.size());
    QTest::mouseClick(sheet->row(3)->correctButton(), Qt::LeftButton);
    auto *stage = waitForTop<WizardStufe3Screen>();
    ASSERT_NE(stage, nullptr);
    // A correction asks for the saved state before it opens the stage, so the page starts from the
    // server's answers and files instead of older ones held by the screen.
    EXPECT_EQ(callsSince(before), QStringList{QStringLiteral("getState")});
    EXPECT_TRUE(screen->isCorrecting());
    EXPECT_EQ(stage->data().leistungsbescheidFiles.size(), 1);
    EXPECT_EQ(stage->data().answers, state.data);
    EXPECT_TRUE(stage->hasBack());

    // A second correction while this one runs does nothing; the buttons are disabled.
    screen->correctStufe(3);
    EXPECT_EQ(callsSince(before), QStringList{QStringLiteral("getState")});

    stage->submit();
    ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
    // Saving comes first, then the status check, then the state; checking earlier could report the
    // stage as it was before the correction.
    EXPECT_EQ(callsSince(before),
              (QStringList{QStringLiteral("getState"), QStringLiteral("saveStep"),
                           QStringLiteral("checkUserStatus"), QStringLiteral("getState")}));
    EXPECT_EQ(navigator->top(), screen);
}

TEST_F(WizardFinalScreenTest, AStageThreeCorrectionThatEndsTheExemptionAsksForThePayment)
{
    api.probe = finalProbe(FinalJson::array({finalRejected(3)}));
    const struct
    {
        const char *name;
        const char *savedBefore;
        const char *chosen;
        bool payment;
    } cases[] = {
        {"exempt to regular", "alg1", "nein", true},
        {"regular to exempt", "nein", "alg1", false},
        {"exempt to exempt", "alg1", "krankengeld", false},
        {"regular stays", "nein", "nein", false},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WizardState state;
        state.data = FinalJson{{"finanzielle_situation", c.savedBefore}};
        state.leistungsbescheidFiles = {WizardBescheidFile{4711, QStringLiteral("bescheid.pdf")}};
        api.state = state;
        screen->correctStufe(3);
        auto *three = waitForTop<WizardStufe3Screen>();
        ASSERT_NE(three, nullptr);
        // The tiles stand in the order of the codes, so a code's index finds its tile.
        const int tile = int(WizardFinancialSituation::codes().indexOf(QLatin1String(c.chosen)));
        QTest::mouseClick(three->tiles().at(tile), Qt::LeftButton);
        const int before = int(api.calls.size());
        three->submit();
        // Without the payment stage the correction ends right after saving, with the same calls as
        // a plain correction.
        if (!c.payment) {
            ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
            EXPECT_EQ(callsSince(before),
                      (QStringList{QStringLiteral("saveStep"), QStringLiteral("checkUserStatus"),
                                   QStringLiteral("getState")}));
            EXPECT_EQ(navigator->top(), screen);
            continue;
        }
        // Stage 4 follows in the same correction, with what stage 3 saved; the status check
        // waits for it.
        auto *four = waitForTop<WizardStufe4Screen>();
        ASSERT_NE(four, nullptr);
        EXPECT_TRUE(screen->isCorrecting());
        // The fake API's state was set up with "alg1", and no getState was made since, so "nein"
        // has to be handed over from stage 3.
        EXPECT_EQ(four->data().answers["finanzielle_situation"], "nein");
        EXPECT_TRUE(four->hasBack());
        EXPECT_EQ(callsSince(before), QStringList{QStringLiteral("saveStep")});
        // Its forward action closes it, as its back action does.
        QTest::mouseClick(four->cards().at(0), Qt::LeftButton);
        four->dayBox()->setCurrentIndex(14);
        // Setting the index in code does not emit activated, which Qt reserves for a choice by the
        // user, so the test emits it itself.
        Q_EMIT four->dayBox()->activated(14);
        four->submit();
        ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
        // Two saves but one status check: it is held back until the payment stage has closed too.
        EXPECT_EQ(callsSince(before),
                  (QStringList{QStringLiteral("saveStep"), QStringLiteral("saveStep"),
                               QStringLiteral("checkUserStatus"), QStringLiteral("getState")}));
        EXPECT_EQ(api.saves.last().first, WizardStep::stufe4);
        EXPECT_EQ(navigator->top(), screen);

        // Back from stage 4 ends the correction as well.
        api.state = state;
        // Repeats the change from exempt to regular, starting from the same saved answers, to
        // reach stage 4 a second time.
        screen->correctStufe(3);
        three = waitForTop<WizardStufe3Screen>();
        ASSERT_NE(three, nullptr);
        QTest::mouseClick(three->tiles().at(tile), Qt::LeftButton);
        three->submit();
        four = waitForTop<WizardStufe4Screen>();
        ASSERT_NE(four, nullptr);
        four->goBack();
        ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
        EXPECT_EQ(navigator->top(), screen);
    }
}

TEST_F(WizardFinalScreenTest, StageFiveIsFeeExemptFromTheSavedSituation)
{
    api.probe = finalProbe(FinalJson::array({finalRejected(5)}));
    WizardState state;
    state.data = FinalJson{{"finanzielle_situation", "krankengeld"}};
    api.state = state;
    open();
    screen->correctStufe(5);
    auto *stage = waitForTop<WizardStufe5Screen>();
    ASSERT_NE(stage, nullptr);
    // Worked out from the saved "krankengeld", as stage 3 is not visited in this correction.
    EXPECT_TRUE(stage->isBeitragsfrei());
    const int before = int(api.calls.size());
    stage->goBack();
    ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
    // Going back saves nothing, yet the status is still checked, so the page does not rely on how
    // the stage was left.
    EXPECT_EQ(callsSince(before),
              (QStringList{QStringLiteral("checkUserStatus"), QStringLiteral("getState")}));
    // Stages 6 to 8 open nothing.
    screen->correctStufe(7);
    ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
    EXPECT_EQ(navigator->top(), screen);
}

TEST_F(WizardFinalScreenTest, StageOneWalksItsSixPagesForwardOnly)
{
    api.probe = finalProbe(FinalJson::array({finalRejected(1)}));
    open();
    WizardStufenSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->row(1)->correctButton(), Qt::LeftButton);
    // One board stage covers six wizard pages, so a correction of stage 1 walks through all of
    // them in this order.
    const QList<WizardStep> expected{WizardStep::stufe1a, WizardStep::stufe1b, WizardStep::stufe1c,
                                     WizardStep::stufe1d, WizardStep::stufe1e, WizardStep::stufe1f};
    for (const WizardStep step : expected) {
        SCOPED_TRACE(wizardStepName(step).toStdString());
        ASSERT_TRUE(waitUntil([&] {
            // While pages change, the top may briefly be something else, so the cast is tested
            // before the step is read.
            auto *page = topAs<WizardStagePage>();
            return page && page->step() == step;
        }));
        auto *page = topAs<WizardStagePage>();
        // With no back button and a refused pop, the chain can be left only at its end.
        EXPECT_FALSE(page->hasBack());
        EXPECT_FALSE(navigator->maybePop());
        EXPECT_EQ(navigator->top(), page);
        // A second correction does nothing while the chain runs.
        screen->correctStufe(2);
        const int before = int(api.calls.size());
        if (step == WizardStep::stufe1b) {
            // A duplicate verdict is ignored: 1b was saved.
            WizardAgeCheckOutcome outcome;
            outcome.duplicateAction = WizardDuplicateAction::login;
            // This page reports through a callback of its own, with the result of the age check.
            // The cast holds because the step was compared just before.
            static_cast<WizardStufe1bScreen *>(page)->onAgeChecked()(outcome);
        } else {
            // Calls the forward action directly and skips the page's own submit, so no saveStep
            // appears among the expected calls.
            page->onNext()(WizardStageAnswers());
        }
        // Between pages the state is read again for the next one; after the last page the status
        // check comes first, as at the end of other corrections.
        const QStringList after =
            step == WizardStep::stufe1f
                ? QStringList{QStringLiteral("checkUserStatus"), QStringLiteral("getState")}
                : QStringList{QStringLiteral("getState")};
        ASSERT_TRUE(waitUntil([&] { return callsSince(before) == after; }));
    }
    ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
    EXPECT_EQ(navigator->top(), screen);
}

TEST_F(WizardFinalScreenTest, ATooYoungVerdictShowsTheAgeGateOverThePage)
{
    api.probe = finalProbe(FinalJson::array({finalRejected(1)}));
    open();
    screen->correctStufe(1);
    ASSERT_TRUE(waitUntil([&] {
        auto *page = topAs<WizardStagePage>();
        return page && page->step() == WizardStep::stufe1a;
    }));
    topAs<WizardStagePage>()->onNext()(WizardStageAnswers());
    auto *stage = waitForTop<WizardStufe1bScreen>();
    ASSERT_NE(stage, nullptr);
    WizardAgeCheckOutcome outcome;
    outcome.status = WizardAgeStatus::tooYoung;
    // On the pinned date, 10 January 2026, the fourteenth birthday in June is still ahead, so 2026
    // − 2012 = 14 less one gives the 13 expected below.
    outcome.birthDate = QDate(2012, 6, 1);
    const int before = int(api.calls.size());
    stage->onAgeChecked()(outcome);
    auto *gate = waitForTop<WizardAgeGateScreen>();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->age(), 13);
    // The gate opens on the verdict alone; server calls follow when it is left.
    EXPECT_TRUE(callsSince(before).isEmpty());
    QTest::mouseClick(gate->homeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }));
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_EQ(callsSince(before),
              (QStringList{QStringLiteral("checkUserStatus"), QStringLiteral("getState")}));
}

TEST_F(WizardFinalScreenTest, ClosingThePageMidCorrectionOpensNothingMore)
{
    api.probe = finalProbe(FinalJson::array({finalRejected(1)}));
    open();
    // Held after open(), so the page's first getState goes through and the correction's own
    // request is the one that waits.
    api.hold(QStringLiteral("getState"));
    screen->correctStufe(1);
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("getState")) == 1; }));
    const int before = int(api.calls.size());
    navigator->pop();
    api.release(QStringLiteral("getState"));
    // The answer now arrives for a page that has been popped. Running the event loop for a moment
    // gives a stage page or a further call the chance to show up, as waiting for a condition would
    // have nothing to wait for.
    spinFor(50ms);
    EXPECT_EQ(navigator->top(), home);
    EXPECT_TRUE(callsSince(before).isEmpty());
}

// The white texts stand on the page's gradient: green for adults, blue for minors (not on the
// window's near-white), and screen readers hear the reserved number itself.
TEST_F(WizardFinalScreenTest, TheTextsStandOnThePagesGradientAndTheNumberIsHeard)
{
    for (const bool minor : {false, true}) {
        SCOPED_TRACE(minor ? "minor" : "adult");
        open(minor);
        QCoreApplication::processEvents();
        const QImage shot = window->grab().toImage();
        // The column's margin, half way down the page.
        const QColor ground =
            shot.pixelColor(screen->mapTo(window.get(), QPoint(6, screen->height() / 2)));
        const int tint = minor ? ground.blue() : ground.green();
        // On a near-white ground red is about as high as the tint, so it cannot exceed red by 60;
        // the lightness limit below keeps the ground dark enough for white text.
        EXPECT_GT(tint, ground.red() + 60) << ground.name().toStdString();
        EXPECT_LT(ground.lightness(), 160) << ground.name().toStdString();

        QLabel *number = nullptr;
        for (QLabel *label : screen->findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("A10042"))
                number = label;
        }
        ASSERT_NE(number, nullptr);
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(number);
        ASSERT_NE(face, nullptr);
        // The number is the accessible name and its caption the description; if the caption were
        // the name, the number itself could go unheard.
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("A10042"));
        EXPECT_EQ(face->text(QAccessible::Description),
                  catalogue.texts()->wizardFinalMitgliedernummerLabel());
        navigator->pop();
    }
}
