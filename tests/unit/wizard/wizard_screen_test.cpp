/*
 * Drives WizardScreen inside a Navigator in a widget window and checks its phase, step, inner page
 * and the calls it made. In the fixture's tests the answers come from FakeWizardApi: a test sets
 * the replies, calls open(), waits for settled() and then presses, goes back or closes. Holding an
 * operation keeps a request pending, so that a test can act in the middle of it and then release
 * the reply. The clock is fixed because ages are reckoned from it. The last test uses the real
 * service with a fake backend and stored preferences instead, to check when a block ends.
 */
#include "fake_backend.h"
#include "fake_registration.h"
#include "l10n/app_localizations.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_document_accept_screen.h"
#include "screens/wizard/wizard_duplicate_screen.h"
#include "screens/wizard/wizard_error_page.h"
#include "screens/wizard/wizard_final_screen.h"
#include "screens/wizard/wizard_intro_screen.h"
#include "screens/wizard/wizard_loading_page.h"
#include "screens/wizard/wizard_screen.h"
#include "screens/wizard/wizard_stufe_1a_screen.h"
#include "screens/wizard/wizard_stufe_1b_screen.h"
#include "screens/wizard/wizard_stufe_3_screen.h"
#include "screens/wizard/wizard_stufe_5_screen.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/wizard/wizard_service.h"
#include "support/backend_environment.h"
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
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using WizardScreenJson = nlohmann::ordered_json;

// The wizard driver over scripted registration answers: where it opens, how it moves, what it
// sends before each move, and what happens when its page goes away mid-request.
class WizardScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ages in these tests are counted on 10 January 2026; moving this date changes which birth
        // dates count as fifteen. The log is emptied as well, since warnings() reads a buffer
        // shared by the whole process.
        Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
        LoggerService::instance().resetForTests();
        window = std::make_unique<QWidget>();
        // The plain page is the bottom of the stack, so a depth of 1 in the tests means that the
        // wizard has been left.
        navigator = showNavigator(*window, {480, 800}, new Page());
    }
    void TearDown() override
    {
        // The window goes first, while the fake API and storage, which are fixture members, still
        // exist and the clock is still fixed.
        window.reset();
        Clock::reset();
    }

    // Returns while the wizard is still loading, so a test waits for settled() before it looks at
    // a page. The replies have to be set before this call.
    WizardScreen *open()
    {
        wizard = new WizardScreen();
        navigator->push(wizard);
        return wizard;
    }

    // Replaces the whole scripted state, so anything else a test wants in it, such as uploaded
    // files, must be set afterwards. It can also be called while a wizard is open, to change what
    // its next request finds.
    void resumeAt(const char *step, WizardScreenJson data = WizardScreenJson::object())
    {
        api.startResult = WizardStartResult{wizardStepFromName(QString::fromLatin1(step))};
        WizardState state;
        state.data = std::move(data);
        api.state = state;
    }

    // True as soon as loading has ended, whatever came of it: a stage, the error page or the age
    // gate. Tests therefore check the phase as well. It is false when the wait runs out.
    bool settled()
    {
        return waitUntil(
            [this] { return wizard && wizard->phase() != WizardScreen::Phase::loading; });
    }

    // Null when there is no wizard or when the page shown is not a stage, such as the age gate or
    // the error page.
    WizardStagePage *stage() const
    {
        return wizard ? qobject_cast<WizardStagePage *>(wizard->currentPage()) : nullptr;
    }

    // Presses "Weiter" on the stage shown and waits until the driver has moved on.
    void pressNext()
    {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_NE(stage(), nullptr);
        // A forward move re-reads the answers, so one more getState call is the sign that the
        // press was taken. The count is read before the click, or a quick request would already be
        // included and the wait would run out.
        const int before = api.count(QStringLiteral("getState"));
        QTest::mouseClick(stage()->shell()->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return api.count(QStringLiteral("getState")) > before; }));
        // The re-read has been asked for by now, but the step may not have changed yet. Callers
        // wait for the step they expect on top of this.
        QCoreApplication::processEvents();
    }

    // Picks the wizard's entries out of the shared log buffer by their tag, so that lines logged
    // elsewhere do not disturb the counts.
    QStringList warnings() const
    {
        QStringList lines;
        for (const auto &entry : LoggerService::instance().buffer()) {
            if (entry.tag == QLatin1String("WIZ"))
                lines << entry.message;
        }
        return lines;
    }

    ScopedCatalogue catalogue;
    FakeStorage storage;
    FakeWizardApi api;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    // Becomes null when the screen is destroyed, which lets a test ask after a pop whether it is
    // still there.
    QPointer<WizardScreen> wizard;
};

TEST_F(WizardScreenTest, ItOpensWhereTheServerSaysWithTheSavedAnswers)
{
    struct Case
    {
        const char *serverStep;
        WizardStep step;
        const char *page;
    };
    // The server's step is not taken literally in each case: "9" names no known step and opens the
    // intro, and "intro_done" opens the first stage.
    const Case cases[] = {
        {"intro", WizardStep::intro, "WizardIntroScreen"},
        {"9", WizardStep::intro, "WizardIntroScreen"},
        {"intro_done", WizardStep::stufe1a, "WizardStufe1aScreen"},
        {"3_upload", WizardStep::stufe3Upload, "WizardStufe3Screen"},
        {"1f", WizardStep::stufe1f, "WizardStufe1fScreen"},
        {"6", WizardStep::stufe6, "WizardDocumentAcceptScreen"},
    };
    const WizardScreenJson saved{{"vorname", "Erika"}, {"finanzielle_situation", "nein"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serverStep);
        // The fake is shared by all cases, so its call list is emptied to let the exact comparison
        // below see one opening.
        api.calls.clear();
        resumeAt(c.serverStep, saved);
        open();
        ASSERT_TRUE(settled());
        EXPECT_EQ(wizard->phase(), WizardScreen::Phase::active);
        EXPECT_EQ(wizard->step(), c.step);
        ASSERT_NE(wizard->currentPage(), nullptr);
        EXPECT_EQ(wizard->currentPage()->objectName(), QLatin1String(c.page));
        // The order matters: the block check comes before start, so that a blocked installation
        // sends nothing.
        EXPECT_EQ(api.calls, (QStringList{"isDeviceBlocked", "start", "getState"}));
        if (WizardStagePage *page = stage()) {
            EXPECT_EQ(page->data().answers, saved);
        }
        // Takes the wizard off again so that the next case starts from the bottom page.
        navigator->pop();
    }
}

TEST_F(WizardScreenTest, ASubmittedApplicationShowsItsStatusWithoutASecondSubmission)
{
    // "done" has no stage to open. The driver asks for the status instead, and the probe below is
    // the reply.
    resumeAt("done");
    WizardStatusProbe probe;
    probe.status = QStringLiteral("neu");
    probe.userId = 7;
    probe.mitgliedernummer = QStringLiteral("A10042");
    probe.isMinor = true;
    api.probe = probe;
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::finished);
    auto *final = qobject_cast<WizardFinalScreen *>(wizard->currentPage());
    ASSERT_NE(final, nullptr);
    // The member number comes from the probe; finalize, the other source of a result, must not
    // have been called.
    EXPECT_EQ(final->result().mitgliedernummer, QStringLiteral("A10042"));
    EXPECT_TRUE(final->result().isMinor);
    EXPECT_EQ(api.count(QStringLiteral("finalize")), 0);
    navigator->pop();

    // A failed probe: the error page.
    api.probe.reset();
    // The server's step is still "done", so the missing probe is the only difference from the
    // first half.
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::error);
    EXPECT_EQ(api.count(QStringLiteral("finalize")), 0);
}

TEST_F(WizardScreenTest, AFailedStartShowsTheErrorPageUntilARetrySucceeds)
{
    api.startResult.reset();
    open();
    ASSERT_TRUE(settled());
    auto *error = qobject_cast<WizardErrorPage *>(wizard->currentPage());
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_EQ(error->iconName(), QStringLiteral("cloud_off"));
    EXPECT_EQ(error->retryButton()->text(), QStringLiteral("Erneut versuchen"));
    EXPECT_EQ(error->homeButton()->text(), QStringLiteral("Zurück zum Start"));

    // A retry whose start fails again keeps the error page.
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    // The phase cannot be waited for here, because it was already error before the click. The
    // second start call shows that the retry ran.
    ASSERT_TRUE(waitUntil([&] { return api.count(QStringLiteral("start")) == 2; }));
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::error);

    resumeAt("intro_done");
    // The page is looked up anew, since the failed retry may have put another error page in place
    // of the first one.
    auto *again = qobject_cast<WizardErrorPage *>(wizard->currentPage());
    ASSERT_NE(again, nullptr);
    QTest::mouseClick(again->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return wizard->phase() == WizardScreen::Phase::active; }));
    EXPECT_EQ(wizard->step(), WizardStep::stufe1a);

    // "Zurück zum Start" leaves the wizard.
    api.startResult.reset();
    // Removes the wizard that has just recovered; the next one fails at start again and brings
    // back a page with a home button.
    navigator->pop();
    open();
    ASSERT_TRUE(settled());
    QTest::mouseClick(qobject_cast<WizardErrorPage *>(wizard->currentPage())->homeButton(),
                      Qt::LeftButton);
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(WizardScreenTest, ABlockedInstallationOpensTheAgeGateWithoutARequest)
{
    api.blocked = true;
    // The block ends on the sixteenth birthday, so the birth date is 17 May 2010. On the fixed 10
    // January 2026 that birthday is still ahead, which gives the age of 15.
    api.blockedUntil = QDateTime(QDate(2026, 5, 17), QTime(0, 0));
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::ageGate);
    EXPECT_EQ(wizard->age(), 15);
    auto *gate = qobject_cast<WizardAgeGateScreen *>(wizard->currentPage());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->bodyText().contains(QStringLiteral("Du bist 15")))
        << gate->bodyText().toStdString();
    // Both lookups concern the block itself. Neither start nor getState may follow them.
    EXPECT_EQ(api.calls, (QStringList{"isDeviceBlocked", "deviceBlockedUntil"}));

    // Its way home leaves the wizard.
    QTest::mouseClick(gate->homeButton(), Qt::LeftButton);
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(WizardScreenTest, AFailingBlockCheckStartsTheWizardAndSaysSo)
{
    // A block check that fails is treated as no block: the wizard carries on to start and leaves a
    // line in the log.
    api.blockCheckFails = true;
    resumeAt("intro_done");
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::active);
    EXPECT_EQ(api.count(QStringLiteral("start")), 1);
    const QStringList lines = warnings();
    ASSERT_EQ(lines.size(), 1);
    // Just the prefix is compared, because the rest of the line depends on the error.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("wizard.blockCheck: ")));
}

TEST_F(WizardScreenTest, ASavedBirthDateOfAFifteenYearOldOpensTheAgeGate)
{
    // The server would resume at 1c, but the saved date decides first: 2026 minus 2010 is 16, less
    // one because 17 May has not come yet, which makes 15.
    resumeAt("1c", WizardScreenJson{{"geburtsdatum", "2010-05-17"}});
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::ageGate);
    EXPECT_EQ(wizard->age(), 15);
    EXPECT_EQ(wizard->ageStatus(), WizardAgeStatus::tooYoung);
    // The gate follows from the answers already stored, so opening it must not write anything.
    EXPECT_TRUE(api.saves.isEmpty());

    // A failed get_state: the server's step with empty answers.
    navigator->pop();
    resumeAt("2");
    // Has to come after resumeAt, which fills the state in again. The step is then known from
    // start while the answers stay empty.
    api.state.reset();
    open();
    ASSERT_TRUE(settled());
    EXPECT_EQ(wizard->phase(), WizardScreen::Phase::active);
    EXPECT_EQ(wizard->step(), WizardStep::stufe2);
    EXPECT_TRUE(wizard->data().answers.empty());
}

TEST_F(WizardScreenTest, TheStepTablesBranchForMinorsAndFeeExemptApplicants)
{
    using Age = std::optional<WizardAgeStatus>;
    struct Case
    {
        WizardStep from;
        // Empty when no age check has given a result; the rows that branch on age set it.
        Age age;
        bool exempt;
        // Empty where no stage follows. After stage 8 the application is submitted instead of
        // another page being shown.
        std::optional<WizardStep> next;
        std::optional<WizardStep> previous;
    };
    // Minors pass through 1b1 between 1b and 1c, in both directions. Fee-exempt applicants skip
    // stage 4, so 3 leads to 5 and 5 leads back to 3. The upload step counts as part of stage 3:
    // going back from it leads to stage 2.
    const Case cases[] = {
        {WizardStep::intro, {}, false, WizardStep::stufe1a, std::nullopt},
        {WizardStep::introDone, {}, false, WizardStep::stufe1a, std::nullopt},
        {WizardStep::stufe1a, {}, false, WizardStep::stufe1b, WizardStep::intro},
        {WizardStep::stufe1b, WizardAgeStatus::minor, false, WizardStep::stufe1b1,
         WizardStep::stufe1a},
        {WizardStep::stufe1b, WizardAgeStatus::ok, false, WizardStep::stufe1c, WizardStep::stufe1a},
        {WizardStep::stufe1b1, WizardAgeStatus::minor, false, WizardStep::stufe1c,
         WizardStep::stufe1b},
        {WizardStep::stufe1c, WizardAgeStatus::minor, false, WizardStep::stufe1d,
         WizardStep::stufe1b1},
        {WizardStep::stufe1c, WizardAgeStatus::ok, false, WizardStep::stufe1d, WizardStep::stufe1b},
        {WizardStep::stufe1f, {}, false, WizardStep::stufe2, WizardStep::stufe1e},
        {WizardStep::stufe3, {}, true, WizardStep::stufe5, WizardStep::stufe2},
        {WizardStep::stufe3Upload, {}, false, WizardStep::stufe4, WizardStep::stufe2},
        {WizardStep::stufe4, {}, false, WizardStep::stufe5, WizardStep::stufe3},
        {WizardStep::stufe5, {}, true, WizardStep::stufe6, WizardStep::stufe3},
        {WizardStep::stufe5, {}, false, WizardStep::stufe6, WizardStep::stufe4},
        {WizardStep::stufe8, {}, false, std::nullopt, WizardStep::stufe7},
        {WizardStep::done, {}, false, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(wizardStepName(c.from).toStdString());
        // Both tables are static functions of step, age and exemption, so no screen is opened
        // here.
        EXPECT_EQ(WizardScreen::nextStep(c.from, c.age, c.exempt), c.next);
        EXPECT_EQ(WizardScreen::prevStep(c.from, c.age, c.exempt), c.previous);
    }
}

TEST_F(WizardScreenTest, ForwardMovesReReadTheAnswersAndBackMovesSendNothing)
{
    struct Case
    {
        const char *situation;
        std::vector<WizardStep> forward; // from stage 3 on
    };
    // "alg1" makes the applicant fee-exempt and the path skips stage 4, while "nein" goes through
    // it. Both paths have two forward moves.
    const Case cases[] = {
        {"alg1", {WizardStep::stufe3, WizardStep::stufe5, WizardStep::stufe6}},
        {"nein", {WizardStep::stufe3, WizardStep::stufe4, WizardStep::stufe5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        api.calls.clear();
        // Answers each stage on the way accepts as they are: a notice, a method and a day, a
        // start.
        resumeAt("3", WizardScreenJson{{"finanzielle_situation", c.situation},
                                       {"zahlungsmethode", "ueberweisung"},
                                       {"zahlungstag", 1},
                                       {"mitgliedschaftsbeginn_option", "ab_verifizierung"}});
        // Set after resumeAt, which would otherwise replace the state and lose the file.
        api.state->leistungsbescheidFiles = {WizardBescheidFile{9001, QStringLiteral("a.pdf")}};
        open();
        ASSERT_TRUE(settled());
        // Starts at 1 because entry 0 is the stage the wizard opened on.
        for (size_t i = 1; i < c.forward.size(); ++i) {
            const int reads = api.count(QStringLiteral("getState"));
            pressNext();
            ASSERT_TRUE(waitUntil([&] { return wizard->step() == c.forward[i]; }));
            // Exactly one re-read for a move; a second one would mean that the press had been
            // handled twice.
            EXPECT_EQ(api.count(QStringLiteral("getState")), reads + 1);
        }
        // And back the same way, without a request.
        const int requests = int(api.calls.size());
        // Going back needs no reply, so the step is compared right after the call without waiting.
        for (size_t i = c.forward.size() - 1; i > 0; --i) {
            stage()->goBack();
            EXPECT_EQ(wizard->step(), c.forward[i - 1]);
        }
        EXPECT_EQ(api.calls.size(), requests);
        navigator->pop();
    }
}

TEST_F(WizardScreenTest, TheMinorBranchRunsThroughTheParentsStage)
{
    // Born on 5 March 2009, the applicant is 16 on the fixed date: old enough to pass the gate,
    // but a minor. The parent answers let the parents' stage accept "Weiter" without any typing.
    resumeAt("1b", WizardScreenJson{{"geburtsdatum", "2009-03-05"},
                                    {"geburtsort", "Köln"},
                                    {"parent_hint_vorname", "Maria"},
                                    {"parent_hint_nachname", "Muster"},
                                    {"parent_hint_telefon", "+49 151 2345678"},
                                    {"parent_hint_relation", "mutter"}});
    api.ageResult = WizardCheckAgeResult{WizardAgeStatus::minor, std::nullopt};
    open();
    ASSERT_TRUE(settled());
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe1b1; }));
    // The date goes to the age check first, and stage 1b is saved because the result allows it.
    // StageOneBChecksTheAgeAndSavesNothingForTheTooYoung covers the refusal.
    EXPECT_EQ(api.ageChecks, QList<QDate>{QDate(2009, 3, 5)});
    ASSERT_FALSE(api.saves.isEmpty());
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1b);
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe1c; }));
    // For a minor the way back from 1c leads to the parents' stage, not to 1b.
    stage()->goBack();
    EXPECT_EQ(wizard->step(), WizardStep::stufe1b1);
}

TEST_F(WizardScreenTest, AfterTheAgeCheckTheGateOrTheDuplicateNoticeMayFollow)
{
    struct Case
    {
        const char *name;
        WizardAgeCheckOutcome outcome;
        // The birth date the re-read answers carry, if any.
        const char *kept;
        WizardScreen::Phase phase;
        int age;
    };
    // On the fixed date a birth on 1 February 2011 gives 14 and one on 17 May 2010 gives 15, so
    // the expected age tells which of the two dates was used. In the duplicate case age() reads
    // 16, not the 25 years that 1 February 2000 would give.
    const Case cases[] = {
        // Too young wins over a duplicate; without a kept date the checked one counts.
        {"too young, no kept date",
         {WizardAgeStatus::tooYoung, WizardDuplicateAction::login, QDate(2011, 2, 1), {}},
         nullptr,
         WizardScreen::Phase::ageGate,
         14},
        {"too young, kept date",
         {WizardAgeStatus::tooYoung, std::nullopt, QDate(2011, 2, 1), {}},
         "2010-05-17",
         WizardScreen::Phase::ageGate,
         15},
        {"duplicate",
         {WizardAgeStatus::ok, WizardDuplicateAction::pending, QDate(2000, 2, 1),
          WizardStageAnswers(WizardScreenJson{{"geburtsdatum", "2000-02-01"}})},
         nullptr,
         WizardScreen::Phase::duplicateFound,
         16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resumeAt("1b");
        open();
        ASSERT_TRUE(settled());
        auto *page = qobject_cast<WizardStufe1bScreen *>(wizard->currentPage());
        ASSERT_NE(page, nullptr);
        // The state is swapped after the wizard has opened, so the re-read finds other answers
        // than the opening did. Without a kept date it finds none.
        WizardState reread;
        if (c.kept)
            reread.data = WizardScreenJson{{"geburtsdatum", c.kept}};
        api.state = reread;
        // Calls the callback the driver gave to the stage, without a press or an age request,
        // which allows any combination of age result and duplicate action.
        page->onAgeChecked()(c.outcome);
        ASSERT_TRUE(waitUntil([&] { return wizard->phase() == c.phase; }));
        EXPECT_EQ(wizard->age(), c.age);
        if (c.phase == WizardScreen::Phase::ageGate) {
            auto *gate = qobject_cast<WizardAgeGateScreen *>(wizard->currentPage());
            ASSERT_NE(gate, nullptr);
            EXPECT_EQ(gate->age(), c.age);
        } else {
            auto *notice = qobject_cast<WizardDuplicateScreen *>(wizard->currentPage());
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->action(), WizardDuplicateAction::pending);
        }
        navigator->pop();
    }
}

TEST_F(WizardScreenTest, StageOneBChecksTheAgeAndSavesNothingForTheTooYoung)
{
    // By the fixed clock this applicant is 17 and passes the check on opening. The gate therefore
    // comes from the scripted reply to the age check, not from the local date.
    resumeAt("1b", WizardScreenJson{{"geburtsdatum", "2008-03-05"}, {"geburtsort", "Köln"}});
    api.ageResult = WizardCheckAgeResult{WizardAgeStatus::tooYoung, std::nullopt};
    open();
    ASSERT_TRUE(settled());
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return wizard->phase() == WizardScreen::Phase::ageGate; }));
    EXPECT_EQ(api.ageChecks, QList<QDate>{QDate(2008, 3, 5)});
    // The refusal is reached without a save, so the birth date and place are not written by this
    // press.
    EXPECT_TRUE(api.saves.isEmpty());
}

TEST_F(WizardScreenTest, TwoPressesDuringASlowReReadMoveOneStep)
{
    resumeAt("2", WizardScreenJson{{"mitgliedsart", "ordentlich"}});
    open();
    ASSERT_TRUE(settled());
    // Held after settling, because the opening itself needs a getState reply.
    api.hold(QStringLiteral("getState"));
    WizardStepShell *shell = stage()->shell();
    QTest::mouseClick(shell->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("getState")) == 1; }));
    // The stage's save is done, so "Weiter" works again while the driver re-reads.
    ASSERT_TRUE(shell->nextButton()->isEnabled());
    QTest::mouseClick(shell->nextButton(), Qt::LeftButton);
    // Two saves show that the second press really got through while the first re-read was still
    // waiting.
    ASSERT_TRUE(waitUntil([&] { return api.saves.size() == 2; }));
    api.release(QStringLiteral("getState"));
    ASSERT_TRUE(waitUntil([&] { return wizard->step() != WizardStep::stufe2; }));
    // Leaves time for a second move that should not happen; without the pause the check could pass
    // too early.
    spinFor(50ms);
    EXPECT_EQ(wizard->step(), WizardStep::stufe3);
    // The second press was taken once the first re-read ended: it re-read once more.
    EXPECT_EQ(api.count(QStringLiteral("getState")), 3) << "the bootstrap's and one per press";
}

TEST_F(WizardScreenTest, APressDuringAReReadIsTakenOnceItEnds)
{
    // The second press saved other answers: the move follows them, not the first press's.
    resumeAt("3", WizardScreenJson{{"finanzielle_situation", "nein"}});
    open();
    ASSERT_TRUE(settled());
    const QString getState = QStringLiteral("getState");
    // The opening has already used some calls, so the later numbers are counted from here. The
    // count is also the index of the next call, which releaseCall uses further down.
    int base = api.count(getState);
    api.hold(getState);
    // Called directly, this stands for a stage that has finished saving, and lets the two presses
    // hand over different answers.
    const WizardStagePage::Next next = stage()->onNext();
    next(WizardStageAnswers(WizardScreenJson{{"finanzielle_situation", "nein"}}));
    ASSERT_TRUE(waitUntil([&] { return api.waiting(getState) == 1; }));
    next(WizardStageAnswers(WizardScreenJson{{"finanzielle_situation", "alg1"}}));
    // Time for a second request to show up if the driver did not wait for the first to end.
    spinFor(20ms);
    EXPECT_EQ(wizard->step(), WizardStep::stufe3);
    EXPECT_EQ(api.count(getState), base + 1) << "one re-read at a time";
    // The first re-read still finds the first save; the second one finds the second.
    api.releaseCall(getState, base);
    // The end of the first re-read starts the second one rather than a move. Acting on the first
    // would have led to stage 4, because it still found "nein".
    ASSERT_TRUE(waitUntil([&] { return api.count(getState) == base + 2; }));
    EXPECT_EQ(wizard->step(), WizardStep::stufe3);
    api.state->data = WizardScreenJson{{"finanzielle_situation", "alg1"}};
    api.releaseCall(getState, base + 1);
    ASSERT_TRUE(waitUntil([&] { return wizard->step() != WizardStep::stufe3; }));
    EXPECT_EQ(wizard->step(), WizardStep::stufe5) << "fee-exempt: stage 4 is skipped";
    // Lets getState through again; otherwise the open() below would stay in loading.
    api.release(getState);

    // Gone back during a re-read, a forward move of the page gone back to is taken as well.
    resumeAt("1e");
    // The earlier wizard stays on the stack underneath, and the fixture's pointer now follows the
    // new one.
    open();
    ASSERT_TRUE(settled());
    base = api.count(getState);
    api.hold(getState);
    stage()->onNext()(WizardStageAnswers(WizardScreenJson{{"ort", "Köln"}}));
    ASSERT_TRUE(waitUntil([&] { return api.waiting(getState) == 1; }));
    // Going back is possible while a re-read is pending. The waiting move belongs to 1e and no
    // longer fits the step shown.
    stage()->goBack();
    ASSERT_EQ(wizard->step(), WizardStep::stufe1d);
    stage()->onNext()(WizardStageAnswers(WizardScreenJson{{"muttersprache", "deutsch"}}));
    // Both re-reads can now finish. The move from 1e is dropped and the one from 1d is made, which
    // leads to 1e again with two calls in all.
    api.release(getState);
    ASSERT_TRUE(waitUntil([&] { return wizard->step() != WizardStep::stufe1d; }));
    EXPECT_EQ(wizard->step(), WizardStep::stufe1e);
    EXPECT_EQ(api.count(getState), base + 2);
}

TEST_F(WizardScreenTest, WhatAStageSavedCountsWhenTheReReadFails)
{
    resumeAt("3", WizardScreenJson{{"finanzielle_situation", "nein"}});
    open();
    ASSERT_TRUE(settled());
    // Removed after the wizard has opened, so the opening read "nein" and the re-read fails.
    api.state.reset();
    stage()->onNext()(WizardStageAnswers(WizardScreenJson{{"finanzielle_situation", "alg1"}}));
    ASSERT_TRUE(waitUntil([&] { return wizard->step() != WizardStep::stufe3; }));
    // The answers passed along with the press take the place of the missing reply. Had the old
    // "nein" been kept, the move would have gone to stage 4.
    EXPECT_EQ(wizard->step(), WizardStep::stufe5);
    auto *five = qobject_cast<WizardStufe5Screen *>(wizard->currentPage());
    ASSERT_NE(five, nullptr);
    // The page must see the new answer too, not just the choice of the step.
    EXPECT_TRUE(five->isBeitragsfrei());
}

TEST_F(WizardScreenTest, AMoveWhoseStepIsNoLongerCurrentIsDropped)
{
    resumeAt("1c", WizardScreenJson{{"geschlecht", "weiblich"}, {"familienstand", "ledig"}});
    open();
    ASSERT_TRUE(settled());
    api.hold(QStringLiteral("getState"));
    QTest::mouseClick(stage()->shell()->nextButton(), Qt::LeftButton);
    // The re-read has to be under way before going back, or there would be no pending move to
    // drop.
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("getState")) == 1; }));
    stage()->goBack(); // to 1b, while the re-read runs
    ASSERT_EQ(wizard->step(), WizardStep::stufe1b);
    api.release(QStringLiteral("getState"));
    // A late move would arrive after the release, so the test waits a moment before it checks that
    // 1b is still shown.
    spinFor(50ms);
    EXPECT_EQ(wizard->step(), WizardStep::stufe1b);
}

TEST_F(WizardScreenTest, AfterTheLastStageTheApplicationIsSubmitted)
{
    struct Case
    {
        const char *name;
        WizardFinalizeOutcome outcome;
        WizardScreen::Phase phase;
        QString message;
    };
    // A known error code has its own message; a failure without a code gets the general one.
    const Case cases[] = {
        {"success",
         WizardFinalizeOutcome::success(WizardFinalizeResult{QStringLiteral("A10001"), false, {}}),
         WizardScreen::Phase::finished, QString()},
        {"too many withdrawals",
         WizardFinalizeOutcome::failure(QStringLiteral("too_many_withdrawals")),
         WizardScreen::Phase::error, catalogue.texts()->wizardErrTooManyWithdrawals()},
        {"refused", WizardFinalizeOutcome::failure(), WizardScreen::Phase::error,
         catalogue.texts()->wizardErrSaveFailed()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last document counts as already accepted, so "Weiter" can be pressed at once.
        resumeAt("8", WizardScreenJson{{"widerrufsbelehrung_read", 1}});
        api.finalizeOutcome = c.outcome;
        // Without the hold the loading page could be gone before it is checked.
        api.hold(QStringLiteral("finalize"));
        open();
        ASSERT_TRUE(settled());
        // Returns after the re-read has been requested, so even the last stage reads the answers
        // again before it submits.
        pressNext();
        ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("finalize")) == 1; }));
        EXPECT_EQ(wizard->phase(), WizardScreen::Phase::loading);
        EXPECT_NE(qobject_cast<WizardLoadingPage *>(wizard->currentPage()), nullptr);
        api.release(QStringLiteral("finalize"));
        ASSERT_TRUE(waitUntil([&] { return wizard->phase() == c.phase; }));
        if (c.phase == WizardScreen::Phase::finished) {
            auto *final = qobject_cast<WizardFinalScreen *>(wizard->currentPage());
            ASSERT_NE(final, nullptr);
            EXPECT_EQ(final->result().mitgliedernummer, QStringLiteral("A10001"));
        } else {
            auto *error = qobject_cast<WizardErrorPage *>(wizard->currentPage());
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->message(), c.message);
        }
        navigator->pop();
    }
}

TEST_F(WizardScreenTest, EachDocumentStageStartsFromItsOwnSavedAcceptance)
{
    // Only the statutes are marked as read. Stages 6 and 7 use the same page class, so this shows
    // whether each gets its own flag.
    resumeAt("6", WizardScreenJson{{"satzung_read", "1"}});
    open();
    ASSERT_TRUE(settled());
    auto *six = qobject_cast<WizardDocumentAcceptScreen *>(wizard->currentPage());
    ASSERT_NE(six, nullptr);
    EXPECT_TRUE(six->isAlreadyAccepted());
    EXPECT_EQ(six->document().title, QStringLiteral("Satzung"));
    // An acceptance saved earlier enables "Weiter" without the box being ticked again.
    EXPECT_TRUE(six->shell()->nextButton()->isEnabled());
    pressNext();
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe7; }));
    auto *seven = qobject_cast<WizardDocumentAcceptScreen *>(wizard->currentPage());
    ASSERT_NE(seven, nullptr);
    // The next document has no saved acceptance and must not inherit that of stage 6, so "Weiter"
    // stays disabled.
    EXPECT_FALSE(seven->isAlreadyAccepted());
    EXPECT_FALSE(seven->shell()->nextButton()->isEnabled());
    EXPECT_EQ(seven->shell()->state().title,
              QStringLiteral("Schritt 7 von 8 · Datenschutzerklärung"));
}

TEST_F(WizardScreenTest, BackRequestsGoToThePageShownInside)
{
    // A stage: its back action, the wizard stays.
    resumeAt("1a");
    open();
    ASSERT_TRUE(settled());
    // False means that the navigator kept the wizard: the request went to the stage inside, which
    // moved one step back.
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(wizard->step(), WizardStep::intro);
    // The intro: the wizard is left (here by Escape).
    QTest::keyClick(wizard->currentPage(), Qt::Key_Escape);
    EXPECT_EQ(navigator->depth(), 1);

    // Loading: ignored.
    api.hold(QStringLiteral("start"));
    open();
    // The wizard is still waiting for start, and leaving is refused without any change.
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(navigator->top(), wizard);
    // Set while the call is still held, so that its release leads to the error page needed for the
    // last part.
    api.startResult.reset();
    api.release(QStringLiteral("start"));
    ASSERT_TRUE(settled());
    // The error page: left.
    EXPECT_TRUE(navigator->maybePop());
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(WizardScreenTest, APageClosedMidRequestChangesNothing)
{
    // The first two requests belong to the opening, the third to a press on a stage.
    const char *held[] = {"start", "getState", "saveStep"};
    for (const char *operation : held) {
        SCOPED_TRACE(operation);
        const QString name = QString::fromLatin1(operation);
        resumeAt("2", WizardScreenJson{{"mitgliedsart", "ordentlich"}});
        // A save needs an open stage, so the hold is placed after settling. For the other two it
        // must be in place before the wizard opens, or the request would already have been
        // answered.
        if (name == QLatin1String("saveStep")) {
            open();
            ASSERT_TRUE(settled());
            api.hold(name);
            QTest::mouseClick(stage()->shell()->nextButton(), Qt::LeftButton);
        } else {
            api.hold(name);
            open();
        }
        ASSERT_TRUE(waitUntil([&] { return api.waiting(name) == 1; }));
        QPointer<Page> inner = wizard->currentPage();
        // Closes the wizard with the request still pending; the reply arrives after it has left
        // the stack.
        navigator->pop();
        api.release(name);
        spinFor(50ms);
        EXPECT_EQ(navigator->depth(), 1);
        // Either the screen has been destroyed by now or it still shows the page it had. What is
        // ruled out is a late reply that puts in a new page.
        EXPECT_TRUE(wizard.isNull() || wizard->currentPage() == inner);
    }
    EXPECT_EQ(api.count(QStringLiteral("finalize")), 0);
}

TEST_F(WizardScreenTest, TheChatOpensOverTheStageAndReturnsToIt)
{
    resumeAt("1a");
    open();
    ASSERT_TRUE(settled());
    // The pointer notices if the stage is destroyed while the chat is open.
    QPointer<WizardStagePage> page = stage();
    QTest::mouseClick(page->shell()->chatButton(), Qt::LeftButton);
    ASSERT_NE(qobject_cast<AnonymousChatScreen *>(navigator->top()), nullptr);
    navigator->pop();
    EXPECT_EQ(navigator->top(), wizard);
    // The same page object is shown again, not a new one built for the step.
    EXPECT_EQ(stage(), page.data());
}

// The block through the real registration client: the stored moment in the preferences, the
// pinned clock, and requests to the fake backend only once the block has ended.
TEST(WizardScreenBlockTest, TheBlockHoldsUntilTheSixteenthBirthday)
{
    ScopedCatalogue catalogue;
    FakeStorage storage;
    FakeBackend backend;
    ASSERT_TRUE(backend.start());
    FakeRegistration registration(backend);
    BackendEnvironment environment(backend);
    // The service keeps state for the whole process, so it is reset once the fake backend and its
    // environment are in place.
    WizardService::resetForTests();
    LoggerService::instance().resetForTests();
    auto window = std::make_unique<QWidget>();
    Navigator *navigator = showNavigator(*window, {480, 800}, new Page());
    const QString key = PreferenceKeys::wizardBlockedUnder16Until;
    // Midnight at the start of the sixteenth birthday, in the form the preferences store.
    storage.preferences->values.insert(key, QStringLiteral("2026-05-17T00:00:00.000"));

    Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(9, 0)));
    auto *blocked = new WizardScreen();
    navigator->push(blocked);
    ASSERT_TRUE(waitUntil([&] { return blocked->phase() != WizardScreen::Phase::loading; }));
    EXPECT_EQ(blocked->phase(), WizardScreen::Phase::ageGate);
    auto *gate = qobject_cast<WizardAgeGateScreen *>(blocked->currentPage());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->bodyText().contains(QStringLiteral("Du bist 15")));
    // The stored moment is enough to decide, so no request leaves for the backend.
    EXPECT_TRUE(backend.requests().isEmpty());
    navigator->pop();

    // Exactly the stored moment, not a second later: the block has ended once the clock reaches
    // it.
    Clock::setFixed(QDateTime(QDate(2026, 5, 17), QTime(0, 0)));
    auto *open = new WizardScreen();
    navigator->push(open);
    ASSERT_TRUE(waitUntil([&] { return open->phase() == WizardScreen::Phase::active; }));
    // The expired entry is removed on the way, so the next start finds no block to check.
    EXPECT_FALSE(storage.preferences->values.contains(key));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/api/public/wizard/start.php")).size(), 1);
    navigator->pop();

    // A store that cannot be read: the wizard starts and says so.
    storage.preferences->failReads = true;
    // The reading itself fails now, which differs from a missing entry: the wizard still starts,
    // but the failure has to appear in the log.
    auto *unread = new WizardScreen();
    navigator->push(unread);
    ASSERT_TRUE(waitUntil([&] { return unread->phase() == WizardScreen::Phase::active; }));
    bool logged = false;
    for (const auto &entry : LoggerService::instance().buffer())
        logged = logged || entry.message.startsWith(QStringLiteral("wizard.blockCheck: "));
    EXPECT_TRUE(logged);

    // The screens go before the service and the clock they rely on are reset, and before the fakes
    // above are destroyed at the end of the test.
    window.reset();
    WizardService::resetForTests();
    Clock::reset();
}
