/*
 * Drives the pages on which an applicant opens a document in the browser, ticks a box and moves
 * on. Most tests push a single WizardDocumentAcceptScreen onto the fixture's navigator and click
 * its real buttons; the last one runs the whole WizardScreen to see how saved acceptances travel
 * between stages. Launches go to a FakeLauncher and saves to the fake API, where the tests read
 * back the addresses and the JSON. Opening and saving finish later than the click, so the tests
 * wait for the resulting state before they check it.
 */
#include "support/wizard_stage_fixture.h"

#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_document_accept_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "services/core/app_settings.h"
#include "services/platform/platform_registry.h"
#include "support/fake_launcher.h"
#include "support/fake_storage.h"
#include "support/fake_wizard_api.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using DocumentStageJson = WizardStageFixture::StageJson;

// The document stages: the tick waits for the browser, the acceptance is saved with the local
// time (pinned to 10 March 2026, 14:05), and a failed launch leaves the address to paste.
class WizardDocumentStageTest : public WizardStageFixture
{
protected:
    void SetUp() override
    {
        WizardStageFixture::SetUp();
        // The acceptance carries the current time, so the clock has to stand still before a page
        // saves; the expected JSON contains this very minute.
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
        launcher = std::make_shared<FakeLauncher>();
        // Launches succeed for https alone; a test that empties this list makes the launch fail.
        launcher->launchableSchemes = {QStringLiteral("https")};
        PlatformRegistry::instance().set<Launcher>(launcher);
    }
    void TearDown() override
    {
        // The window goes before the launcher is taken out of the registry, so the pages in it are
        // gone by then. The base class cleans up last, mirroring SetUp.
        window.reset();
        PlatformRegistry::instance().remove<Launcher>();
        WizardStageFixture::TearDown();
    }

    WizardDocumentAcceptScreen *open(WizardStep step, bool accepted = false)
    {
        // The step has to be one with a document, because the result of forStep is dereferenced
        // unchecked. Passing accepted as true opens the page as if the acceptance had been saved
        // earlier. The back action is left empty.
        page = new WizardDocumentAcceptScreen(*WizardDocumentInfo::forStep(step), accepted,
                                              WizardData(), next(), [] {});
        navigator->push(page);
        return page;
    }
    // A real click, not a setter: a disabled box ignores it, which is what the tests rely on while
    // the document is unopened.
    void tick() { QTest::mouseClick(page->confirmBox(), Qt::LeftButton); }
    bool nextActive() const { return page->shell()->nextButton()->isEnabled(); }

    FakeStorage storage;
    std::shared_ptr<FakeLauncher> launcher;
    // Clears itself when the page is deleted, so it does not dangle once the window has gone.
    QPointer<WizardDocumentAcceptScreen> page;
};

TEST_F(WizardDocumentStageTest, TheTickWaitsForTheBrowserAndTheAcceptanceIsSaved)
{
    open(WizardStep::stufe6);
    EXPECT_EQ(page->shell()->state().title, QStringLiteral("Schritt 6 von 8 · Satzung"));
    EXPECT_FALSE(nextActive());
    EXPECT_FALSE(page->confirmBox()->isEnabled());
    tick();
    EXPECT_FALSE(page->isAccepted()) << "dead until the document was opened";
    EXPECT_EQ(page->statusLabel()->text(), catalogue.texts()->wizardDocumentExternalHint());
    EXPECT_EQ(page->openButton()->text(), QStringLiteral("Satzung im Browser öffnen"));

    QTest::mouseClick(page->openButton(), Qt::LeftButton);
    // The launch is answered asynchronously, so the address and the status text are checked only
    // once the page counts as opened.
    ASSERT_TRUE(waitUntil([&] { return page->isOpened(); }));
    const QString address =
        QStringLiteral("https://") + AppSettings::instance().webDomain() + "/satzungzevro/";
    EXPECT_EQ(launcher->launched, QList<QUrl>{QUrl(address)});
    EXPECT_EQ(page->statusLabel()->text(),
              QStringLiteral("Das Dokument wurde geöffnet. Bitte lies es sorgfältig."));
    EXPECT_FALSE(nextActive());
    tick();
    EXPECT_TRUE(nextActive());
    tick();
    EXPECT_FALSE(nextActive()) << "unticking withholds it again";
    // The third click since the document was opened: on, off, on. The box ends up ticked, which
    // Next needs.
    tick();

    QTest::mouseClick(page->shell()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe6);
    // Compares the JSON as text, so key order and spacing count too. scrolled_to_end is true here
    // because the browser opened, and the time is local, with milliseconds and no zone.
    EXPECT_EQ(
        api.saves.last().second.dump(),
        R"({"satzung_read":1,"scrolled_to_end":true,"accepted_at_local":"2026-03-10T14:05:00.000"})");
}

TEST_F(WizardDocumentStageTest, AFailedLaunchCopiesTheAddressAndUnlocksTheTick)
{
    launcher->launchableSchemes.clear();
    // Emptied first, so the address found later must come from this launch and not from an earlier
    // test.
    QGuiApplication::clipboard()->clear();
    open(WizardStep::stufe8);
    QTest::mouseClick(page->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->snackbar()->isShowing(); }));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), AppSettings::instance().revocationUrl());
    EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->wizardDocumentExternalOpenFailed());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    // Opened and unlocked are separate states: after a failed launch the document does not count
    // as opened, yet the box is released, because the applicant can paste the address elsewhere.
    EXPECT_FALSE(page->isOpened());
    EXPECT_EQ(page->statusLabel()->text(), catalogue.texts()->wizardDocumentExternalHint());
    ASSERT_TRUE(page->isConfirmUnlocked());
    tick();
    QTest::mouseClick(page->shell()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !nexts.isEmpty(); }));
    // The failed launch stays visible in the saved answer, with scrolled_to_end false, although
    // the tick and the time are saved as usual.
    EXPECT_EQ(
        api.saves.last().second.dump(),
        R"({"widerrufsbelehrung_read":1,"scrolled_to_end":false,"accepted_at_local":"2026-03-10T14:05:00.000"})");
}

TEST_F(WizardDocumentStageTest, AFailedSaveKeepsTheTick)
{
    open(WizardStep::stufe7, true);
    api.saveResult = false;
    QTest::mouseClick(page->shell()->nextButton(), Qt::LeftButton);
    // The save is recorded before the page has dealt with its result, so waiting for the call
    // alone could check too early.
    ASSERT_TRUE(waitUntil([&] { return api.saves.size() == 1 && !page->isBusy(); }));
    EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_TRUE(page->isAccepted());
    EXPECT_TRUE(nextActive());
    EXPECT_TRUE(nexts.isEmpty());
}

TEST_F(WizardDocumentStageTest, TheDocumentTitleStaysGermanInEveryLanguage)
{
    // Comes before open(), so the page is built while the English texts are in force.
    ScopedCatalogue english(QStringLiteral("en"));
    open(WizardStep::stufe7);
    EXPECT_TRUE(page->shell()->state().title.endsWith(QStringLiteral("Datenschutzerklärung")));
    EXPECT_TRUE(page->shell()->state().prompt.contains(QStringLiteral("Datenschutzerklärung")));
}

// Through the driver: the next document starts unticked, going back shows the saved tick.
TEST_F(WizardDocumentStageTest, EachStageStartsFromItsOwnSavedAcceptance)
{
    api.startResult = WizardStartResult{WizardStep::stufe6};
    api.state = WizardState{};
    auto *wizard = new WizardScreen();
    navigator->push(wizard);
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe6; }));
    auto *six = qobject_cast<WizardDocumentAcceptScreen *>(wizard->currentPage());
    ASSERT_NE(six, nullptr);
    QTest::mouseClick(six->openButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return six->isOpened(); }));
    QTest::mouseClick(six->confirmBox(), Qt::LeftButton);
    // The server knows the acceptance once saved.
    WizardState state;
    // Set before Next is clicked, so the acceptance is there when the driver reads the state for
    // the following stage. It names the first document alone, which is why stage 7 has to start
    // unticked.
    state.data = DocumentStageJson{{"satzung_read", 1}, {"scrolled_to_end", true}};
    api.state = state;
    QTest::mouseClick(six->shell()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe7; }));
    auto *seven = qobject_cast<WizardDocumentAcceptScreen *>(wizard->currentPage());
    ASSERT_NE(seven, nullptr);
    EXPECT_FALSE(seven->isAccepted());
    EXPECT_FALSE(seven->confirmBox()->isChecked());
    EXPECT_EQ(seven->shell()->state().title,
              QStringLiteral("Schritt 7 von 8 · Datenschutzerklärung"));

    seven->goBack();
    // Fetched again, as the driver may show a different page object after going back; the step
    // check below confirms which one it is.
    auto *again = qobject_cast<WizardDocumentAcceptScreen *>(wizard->currentPage());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->document().step, WizardStep::stufe6);
    EXPECT_TRUE(again->confirmBox()->isChecked());
    // A saved acceptance counts as opened, so the tick and Next are available without launching
    // the browser a second time.
    EXPECT_TRUE(again->isOpened());
    EXPECT_TRUE(again->shell()->nextButton()->isEnabled());
}
