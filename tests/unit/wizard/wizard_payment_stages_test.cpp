/*
 * Drives wizard stages 2, 4 and 5 through their widgets against a fake registration API. A test
 * shows a stage on the fixture's navigator, clicks cards or fields and presses the forward button.
 * It then reads the snackbar when the stage should refuse, or api.saves and nexts when it should
 * save and move on. Those records belong to the fixture, and saveBytes() ties them together by
 * waiting for a new entry in nexts before it reads the newest save. The clock is pinned before a
 * stage 5 page is built, because its fee preview counts up to the current day.
 */
#include "support/wizard_stage_fixture.h"

#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_stufe_2_screen.h"
#include "screens/wizard/wizard_stufe_4_screen.h"
#include "screens/wizard/wizard_stufe_5_screen.h"
#include "support/fake_wizard_api.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"
#include "widgets/kit/date_picker_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_notice_box.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using PaymentStagesJson = WizardStageFixture::StageJson;

// Stages 2, 4 and 5: what each marks from the saved answers, what it refuses, and the bytes it
// saves; stage 5's fee preview on a pinned day (10 March 2026, 14:05).
class WizardPaymentStagesTest : public WizardStageFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, so the pinned time stands whatever that step does with the
        // clock.
        WizardStageFixture::SetUp();
        Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(14, 5)));
    }

    // Presses "Weiter" and waits for the forward action; the saved bytes.
    std::string saveBytes(WizardStagePage *page)
    {
        // The count is taken before the press, so a forward action from earlier in the test cannot
        // satisfy the wait. On a timeout a marker text is returned, because gtest's fatal
        // assertions need a void function; the caller's comparison then fails and prints the
        // marker. Use it just where the stage should move on.
        const qsizetype before = nexts.size();
        press(page);
        if (!waitUntil([&] { return nexts.size() > before; }))
            return "(nothing saved)";
        // Takes the newest entry, since a failed attempt stays in api.saves as well. The
        // comparison is on text, so key order and the difference between 31 and "31" both count.
        return api.saves.last().second.dump();
    }
    QString notice() const { return navigator->snackbar()->text(); }
    Snackbar::Kind noticeKind() const { return navigator->snackbar()->kind(); }
};

TEST_F(WizardPaymentStagesTest, StageTwoSavesTheTappedKind)
{
    auto *page = show(new WizardStufe2Screen(WizardData(), next(), [] {}));
    EXPECT_EQ(page->shell()->state().title, QStringLiteral("Schritt 2 von 8 · Mitgliedsart"));
    ASSERT_EQ(page->cards().size(), 3);
    EXPECT_EQ(page->cards().at(1)->title(), QStringLiteral("Fördermitglied"));

    // With no card chosen the press has to stop in the stage's own check; the empty api.saves
    // shows that no request was tried.
    press(page);
    EXPECT_EQ(notice(), catalogue.texts()->wizardErrRequired());
    EXPECT_EQ(noticeKind(), Snackbar::Kind::Error);
    EXPECT_TRUE(api.saves.isEmpty());

    // A failed save keeps the choice and says so.
    QTest::mouseClick(page->cards().at(0), Qt::LeftButton);
    EXPECT_TRUE(page->cards().at(0)->isSelected());
    api.saveResult = false;
    press(page);
    // A recorded save does not yet mean that the stage has dealt with the false answer, so the
    // wait also asks for it to be idle again. Reading the notice earlier could still find the text
    // of the first press.
    ASSERT_TRUE(waitUntil([&] { return api.saves.size() == 1 && !page->isBusy(); }));
    EXPECT_EQ(notice(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_TRUE(nexts.isEmpty());

    api.saveResult = true;
    // No card is clicked again: the press alone sends the first card's code, which shows that the
    // choice outlived the failure.
    EXPECT_EQ(saveBytes(page), R"({"mitgliedsart":"ordentlich"})");
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe2);
}

TEST_F(WizardPaymentStagesTest, AnUnknownLoadedCodeMarksNoCardAndIsSavedUnchanged)
{
    // The required check asks for a value, not for a marked card. A code that none of the cards
    // stands for therefore passes and goes back as it came, instead of being lost or blocking the
    // applicant.
    auto *page = show(new WizardStufe2Screen(dataOf({{"mitgliedsart", "ehrenamt"}}), next(), {}));
    for (WizardChoiceCard *card : page->cards())
        EXPECT_FALSE(card->isSelected());
    EXPECT_EQ(saveBytes(page), R"({"mitgliedsart":"ehrenamt"})");
}

TEST_F(WizardPaymentStagesTest, StageFourSavesMethodAndDayAsAWholeNumber)
{
    auto *page = show(new WizardStufe4Screen(WizardData(), next(), [] {}));
    EXPECT_EQ(page->shell()->state().title, QStringLiteral("Schritt 4 von 8 · Zahlung"));
    EXPECT_FALSE(page->reminderRow()->isVisible());
    EXPECT_EQ(page->dayBox()->count(), 31);
    // The index is the day minus one, so index 30 is day 31.
    EXPECT_EQ(page->dayBox()->itemText(30), QStringLiteral("Tag 31"));

    QTest::mouseClick(page->cards().at(2), Qt::LeftButton);
    press(page);
    EXPECT_EQ(notice(), catalogue.texts()->wizardErrRequired()) << "no day yet";
    EXPECT_TRUE(api.saves.isEmpty());

    // QComboBox emits activated() for a user's pick but not for setCurrentIndex(), so the signal
    // is emitted by hand to stand in for the click.
    page->dayBox()->setCurrentIndex(30);
    Q_EMIT page->dayBox()->activated(30);
    EXPECT_TRUE(page->reminderRow()->isVisible());
    EXPECT_EQ(page->reminderLabel()->text(),
              QStringLiteral("Der Beitrag wird am 31. jedes Monats abgebucht."));
    // The third card stands for dauerauftrag, and the day goes out as a bare JSON number, not as
    // the shown "Tag 31".
    EXPECT_EQ(saveBytes(page), R"({"zahlungsmethode":"dauerauftrag","zahlungstag":31})");
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe4);
}

TEST_F(WizardPaymentStagesTest, TheDirectDebitIsLockedAndALoadedOneMustBeChosenAgain)
{
    // Unlike an unknown code in stage 2, a saved sepa_lastschrift is dropped on loading: no card
    // is marked and the method is empty. The saved day is independent of that and stays, with its
    // reminder.
    auto *page = show(new WizardStufe4Screen(
        dataOf({{"zahlungsmethode", "sepa_lastschrift"}, {"zahlungstag", 15}}), next(), {}));
    for (WizardChoiceCard *card : page->cards())
        EXPECT_FALSE(card->isSelected());
    EXPECT_TRUE(page->cards().at(1)->isLocked());
    EXPECT_EQ(page->cards().at(1)->badgeText(), QStringLiteral("Bald verfügbar"));
    EXPECT_EQ(page->dayBox()->currentText(), QStringLiteral("Tag 15"));
    EXPECT_TRUE(page->reminderRow()->isVisible());

    QTest::mouseClick(page->cards().at(1), Qt::LeftButton);
    EXPECT_EQ(page->zahlungsmethode(), std::nullopt) << "the locked card does not react";
    // The day alone is not enough; without a method the press is refused.
    press(page);
    EXPECT_EQ(notice(), catalogue.texts()->wizardErrRequired());
    EXPECT_TRUE(api.saves.isEmpty());
}

TEST_F(WizardPaymentStagesTest, ALoadedDayIsShownOnlyWhenItReadsAsAWholeNumber)
{
    struct Case
    {
        const char *name;
        // Kept as JSON so that the rows can hold a string or a real number in the same field.
        PaymentStagesJson day;
        QString shown;
    };
    // "7" is a string that reads as a whole number and selects day 7. "sieben" does not parse and
    // 7.5 is not whole, so both leave the box without a selection instead of being rounded or
    // guessed.
    const Case cases[] = {
        {"text", "7", QStringLiteral("Tag 7")},
        {"other text", "sieben", QString()},
        {"real number", 7.5, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *page = show(new WizardStufe4Screen(
            dataOf({{"zahlungsmethode", "ueberweisung"}, {"zahlungstag", c.day}}), next(), {}));
        EXPECT_TRUE(page->cards().at(0)->isSelected());
        EXPECT_EQ(page->dayBox()->currentText(), c.shown);
        EXPECT_EQ(page->reminderRow()->isVisible(), !c.shown.isEmpty());
        // Removes this row's page before the next one is shown, so pages do not pile up on the
        // navigator.
        navigator->pop();
    }
}

TEST_F(WizardPaymentStagesTest, StageFiveCountsTheMonthsSinceTheFoundingDate)
{
    // The second argument is the fee exemption, false here; AFeeExemptApplicantSeesNoAmount passes
    // true.
    auto *page = show(new WizardStufe5Screen(WizardData(), false, next(), [] {}));
    EXPECT_EQ(page->shell()->state().title, QStringLiteral("Schritt 5 von 8 · Beginn"));
    EXPECT_FALSE(page->feePreview()->isVisible());
    EXPECT_FALSE(page->dateField()->isVisible());

    QTest::mouseClick(page->cards().at(1), Qt::LeftButton);
    ASSERT_TRUE(page->feePreview()->isVisible());
    EXPECT_EQ(page->feePreview()->tone(), WizardNoticeBox::Tone::Amber);
    EXPECT_EQ(page->feePreview()->title(), QStringLiteral("Rückwirkender Beitrag"));
    const QString body = page->feePreview()->body();
    // Both end months count in full: August 2025 to March 2026 is 8 months, and 8 times 25 € gives
    // 200.00 €.
    EXPECT_TRUE(body.contains(QStringLiteral("8 Monate"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("200.00 €"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("1. Aug. 2025"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("10. März 2026"))) << body.toStdString();
    // The founding option brings its own date, so 2025-08-01 is sent although no date was picked.
    EXPECT_EQ(
        saveBytes(page),
        R"({"mitgliedschaftsbeginn_option":"gruendungsdatum","mitgliedschaftsbeginn_datum":"2025-08-01"})");
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe5);
}

TEST_F(WizardPaymentStagesTest, StageFiveRefusesAMissingChoiceOrDate)
{
    auto *page = show(new WizardStufe5Screen(WizardData(), false, next(), [] {}));
    press(page);
    EXPECT_EQ(notice(), catalogue.texts()->wizardErrRequired());
    EXPECT_EQ(noticeKind(), Snackbar::Kind::Error);

    // The third card needs a date of its own. Its absence gets a separate text and a warning, not
    // the error used for a missing choice.
    QTest::mouseClick(page->cards().at(2), Qt::LeftButton);
    EXPECT_TRUE(page->dateField()->isVisible());
    EXPECT_EQ(page->dateLabel()->text(), QStringLiteral("Tippen, um Datum zu wählen"));
    EXPECT_FALSE(page->feePreview()->isVisible()) << "no date, no preview";
    press(page);
    EXPECT_EQ(notice(), QStringLiteral("Bitte wähle zuerst ein Datum."));
    EXPECT_EQ(noticeKind(), Snackbar::Kind::Warning);
    EXPECT_TRUE(api.saves.isEmpty());

    QTest::mouseClick(page->cards().at(0), Qt::LeftButton);
    EXPECT_FALSE(page->feePreview()->isVisible());
    // Starting with the verification needs no date; the date key is still sent, with no date in
    // it.
    EXPECT_EQ(
        saveBytes(page),
        R"({"mitgliedschaftsbeginn_option":"ab_verifizierung","mitgliedschaftsbeginn_datum":""})");
}

TEST_F(WizardPaymentStagesTest, ALoadedDateShowsAtOnceAndSurvivesASwitch)
{
    auto *page =
        show(new WizardStufe5Screen(dataOf({{"mitgliedschaftsbeginn_option", "anderes_datum"},
                                            {"mitgliedschaftsbeginn_datum", "2025-09-15"}}),
                                    false, next(), [] {}));
    EXPECT_TRUE(page->cards().at(2)->isSelected());
    EXPECT_EQ(page->dateLabel()->text(), QStringLiteral("15. September 2025"));
    ASSERT_TRUE(page->feePreview()->isVisible());
    // The day of the month does not matter: 15 September to 10 March touches 7 calendar months,
    // and 7 times 25 € is 175.00 €.
    EXPECT_TRUE(page->feePreview()->body().contains(QStringLiteral("7 Monate")));
    EXPECT_TRUE(page->feePreview()->body().contains(QStringLiteral("175.00 €")));

    // Leaving the third card hides the date field but keeps its date, so coming back shows it
    // again. The save follows the marked card: with the founding option it sends 2025-08-01, not
    // the remembered 2025-09-15.
    QTest::mouseClick(page->cards().at(1), Qt::LeftButton);
    EXPECT_FALSE(page->dateField()->isVisible());
    QTest::mouseClick(page->cards().at(2), Qt::LeftButton);
    EXPECT_EQ(page->dateLabel()->text(), QStringLiteral("15. September 2025"));
    QTest::mouseClick(page->cards().at(1), Qt::LeftButton);
    EXPECT_EQ(
        saveBytes(page),
        R"({"mitgliedschaftsbeginn_option":"gruendungsdatum","mitgliedschaftsbeginn_datum":"2025-08-01"})");
}

TEST_F(WizardPaymentStagesTest, AFeeExemptApplicantSeesNoAmount)
{
    // The saved answers hold the option without a date, and the preview still appears, because the
    // founding date comes from the option.
    auto *page = show(new WizardStufe5Screen(
        dataOf({{"mitgliedschaftsbeginn_option", "gruendungsdatum"}}), true, next(), [] {}));
    ASSERT_TRUE(page->feePreview()->isVisible());
    EXPECT_EQ(page->feePreview()->tone(), WizardNoticeBox::Tone::Green);
    EXPECT_EQ(page->feePreview()->title(), QStringLiteral("Rückwirkender Beitrag: 0 € 🎉"));
    // The zero amount stands in the title; the body must not name a sum at all.
    EXPECT_FALSE(page->feePreview()->body().contains(QStringLiteral("€")));
}

TEST_F(WizardPaymentStagesTest, ThePickerOffersTheFoundingDateToTodayAndTakesThePick)
{
    struct Case
    {
        const char *name;
        QDate today;
        std::optional<QDate> loaded;
        QDate initial;
        QDate last;
        QString months;
    };
    // The span runs from 1 August 2025 to today. A saved 1 June 2026 is pulled back to 10 March
    // 2026. On 20 July 2025 today lies before the start, so both ends become 1 August; July to
    // August then counts as 0 months, while a start in the current month counts as 1.
    const Case cases[] = {
        {"none chosen",
         QDate(2026, 3, 10),
         {},
         QDate(2026, 3, 10),
         QDate(2026, 3, 10),
         QStringLiteral("1 Monate")},
        {"a loaded date past today", QDate(2026, 3, 10), QDate(2026, 6, 1), QDate(2026, 3, 10),
         QDate(2026, 3, 10), QStringLiteral("1 Monate")},
        {"a clock behind the founding date",
         QDate(2025, 7, 20),
         {},
         QDate(2025, 8, 1),
         QDate(2025, 8, 1),
         QStringLiteral("0 Monate")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the day from SetUp() before the page is built, as each row brings its own
        // today.
        Clock::setFixed(QDateTime(c.today, QTime(14, 5)));
        PaymentStagesJson saved{{"mitgliedschaftsbeginn_option", "anderes_datum"}};
        if (c.loaded)
            saved["mitgliedschaftsbeginn_datum"] = c.loaded->toString(Qt::ISODate).toStdString();
        auto *page = show(new WizardStufe5Screen(dataOf(saved), false, next(), [] {}));
        QTest::mouseClick(page->dateField(), Qt::LeftButton);
        DatePickerDialog *picker = nullptr;
        // Takes a visible dialog, so a closed one that is still a child of the window is passed
        // over.
        ASSERT_TRUE(waitUntil([&] {
            for (DatePickerDialog *dialog : window->findChildren<DatePickerDialog *>()) {
                if (dialog->isVisible())
                    picker = dialog;
            }
            return picker != nullptr;
        }));
        EXPECT_EQ(picker->selectedDate(), c.initial);
        // The picker keeps its choice inside the span it was given.
        picker->setSelectedDate(QDate(2030, 1, 1));
        EXPECT_EQ(picker->selectedDate(), c.last);
        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        // The pick reaches the page through the event loop, hence the wait. None of the rows
        // starts with c.last as its saved date, so the match has to come from the confirmed pick.
        ASSERT_TRUE(waitUntil([&] { return page->beginnDatum() == c.last; }));
        EXPECT_TRUE(page->feePreview()->body().contains(c.months))
            << page->feePreview()->body().toStdString();
        navigator->pop();
    }
}
