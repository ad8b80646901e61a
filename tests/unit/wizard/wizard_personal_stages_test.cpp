/*
 * Drives the personal stages 1a, 1b, 1b1 and 1c through their widgets against a fake registration
 * API. Tests fill fields or click tiles, press the forward button, and compare the saved JSON
 * text, the list of API calls and the messages shown. Most stages save and then call next(), which
 * lands in nexts; stage 1b asks for an age check first and hands a WizardAgeCheckOutcome to its
 * own callback. The fake's saveResult, ageResult and hold() are set before the press whose answer
 * they script. Further tests cover text limits, phone filtering, a language switch, screen reader
 * actions and the keyboard.
 */
#include "support/wizard_stage_fixture.h"

#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "screens/wizard/wizard_stufe_1a_screen.h"
#include "screens/wizard/wizard_stufe_1b1_screen.h"
#include "screens/wizard/wizard_stufe_1b_screen.h"
#include "screens/wizard/wizard_stufe_1c_screen.h"
#include "support/fake_wizard_api.h"
#include "support/keyboard_walk.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "utils/clock.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/kit/theme.h"
#include "widgets/wizard/wizard_choice_card.h"
#include "widgets/wizard/wizard_date_field.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// Stages 1a to 1c over scripted registration answers: what each sends, byte for byte, what it
// refuses, and what it keeps when a save fails.
class WizardPersonalStagesTest : public WizardStageFixture
{
protected:
    void SetUp() override
    {
        WizardStageFixture::SetUp();
        // Pins the day so that a run does not depend on the real date. The age verdicts do not
        // come from this clock: they are scripted through api.ageResult.
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
    }
};

TEST_F(WizardPersonalStagesTest, StageOneASendsTheTrimmedNames)
{
    auto *stage = show(new WizardStufe1aScreen(WizardData(), next(), [] {}));
    EXPECT_EQ(stage->shell()->state().title, QStringLiteral("Schritt 1 von 8 · Identität"));
    stage->vornameField()->setText(QStringLiteral("  Ab-Cd "));
    stage->nachnameField()->setText(QStringLiteral("Öz"));
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1a);
    // The birth name is optional, but its key is sent even when the field is blank.
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(R"({"vorname":"Ab-Cd","nachname":"Öz","geburtsname":""})"));
    ASSERT_EQ(nexts.size(), 1);
    // The next stage receives the same data that was saved, so the trimmed names travel on, not
    // the raw field texts.
    EXPECT_EQ(nexts.first(), api.saves.last().second);

    // Letters with combining marks pass and go as typed: trimmed, never recomposed.
    stage->vornameField()->setText(QString::fromUtf8(" Jose\u0301 "));
    // Recomposing would join "e" and U+0301 into one code point and change the saved bytes. The
    // Hindi name contains vowel signs, which Unicode classes as marks and not as letters, so a
    // check that accepts plain letters alone would refuse it.
    stage->nachnameField()->setText(QString::fromUtf8("नेहा"));
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(lastSavedBody(), QString::fromUtf8("{\"vorname\":\"Jose\u0301\",\"nachname\":"
                                                 "\"नेहा\",\"geburtsname\":\"\"}"));
}

TEST_F(WizardPersonalStagesTest, StageOneAShowsEachMessageUnderItsFieldAndSendsNothing)
{
    struct Case
    {
        const char *vorname;
        const char *nachname;
        const char *geburtsname;
        const char *vornameError;
        const char *nachnameError;
        const char *geburtsnameError;
    };
    const char *required = "Dieses Feld ist erforderlich";
    const char *tooShort = "Zu kurz (mindestens 2 Zeichen)";
    const char *letters = "Nur Buchstaben, Leerzeichen, Bindestriche und Apostroph";
    // Rules run on the trimmed text: two blanks count as missing, and " A " is one character and
    // too short. The birth name may be blank, but once filled it obeys the same rules. "X1" is
    // long enough, so it fails on the digit. The last row also shows that the messages of the row
    // before are cleared from the two name fields that now pass.
    const Case cases[] = {
        {"", "  ", "", required, required, ""},
        {" A ", "B", "C", tooShort, tooShort, tooShort},
        {"Anna2", "Mü,ller", "Schmidt/Meier", letters, letters, letters},
        {"Anna", "Müller", "X1", "", "", letters},
    };
    // One stage serves all the rows, so a message left over from an earlier press would be
    // noticed.
    auto *stage = show(new WizardStufe1aScreen(WizardData(), next(), [] {}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.vorname);
        stage->vornameField()->setText(QString::fromUtf8(c.vorname));
        stage->nachnameField()->setText(QString::fromUtf8(c.nachname));
        stage->geburtsnameField()->setText(QString::fromUtf8(c.geburtsname));
        press(stage);
        EXPECT_EQ(stage->vornameField()->errorText(), QString::fromUtf8(c.vornameError));
        EXPECT_EQ(stage->nachnameField()->errorText(), QString::fromUtf8(c.nachnameError));
        EXPECT_EQ(stage->geburtsnameField()->errorText(), QString::fromUtf8(c.geburtsnameError));
    }
    // Checked once after the loop, this covers all four presses.
    EXPECT_TRUE(api.calls.isEmpty());

    // A message stays while typing; the next press decides again.
    stage->geburtsnameField()->setText(QStringLiteral("Schulz"));
    EXPECT_EQ(stage->geburtsnameField()->errorText(), QString::fromUtf8(letters));
    // The names still hold Anna and Müller from the last row, so with the birth name corrected the
    // whole form passes.
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_TRUE(stage->geburtsnameField()->errorText().isEmpty());
    EXPECT_EQ(api.saves.size(), 1);
}

TEST_F(WizardPersonalStagesTest, FieldsRefuseTextBeyondTheirMaximum)
{
    auto *stage = show(new WizardStufe1aScreen(WizardData(), next(), [] {}));
    QLineEdit *edit = stage->vornameField()->lineEdit();
    edit->setFocus();
    // Typing stops at 100 of 105 characters, and the paste below is cut from 130 to 100, so both
    // ways in obey the same limit.
    QTest::keyClicks(edit, QString(105, QLatin1Char('a')));
    EXPECT_EQ(edit->text().size(), 100);
    edit->clear();
    QApplication::clipboard()->setText(QString(130, QLatin1Char('b')));
    edit->paste();
    EXPECT_EQ(edit->text().size(), 100);
}

TEST_F(WizardPersonalStagesTest, StagesFillTheirFieldsFromTheSavedAnswers)
{
    // Saved answers may hold other JSON types than text: the number 42 becomes "42", and null
    // leaves the field blank.
    auto *a = show(new WizardStufe1aScreen(
        dataOf({{"vorname", "Erika"}, {"nachname", 42}, {"geburtsname", nullptr}}), next(), [] {}));
    EXPECT_EQ(a->vornameField()->text(), QStringLiteral("Erika"));
    EXPECT_EQ(a->nachnameField()->text(), QStringLiteral("42")) << "a number fills as text";
    EXPECT_EQ(a->geburtsnameField()->text(), QString());

    // The date part of a saved timestamp is enough; the time after it is ignored.
    auto *b = show(new WizardStufe1bScreen(
        dataOf({{"geburtsdatum", "2000-03-15T00:00:00"}, {"geburtsort", "Köln"}}),
        [](WizardAgeCheckOutcome) {}, [] {}));
    EXPECT_EQ(b->birthDate(), QDate(2000, 3, 15));
    EXPECT_EQ(b->dateField()->shownText(), QStringLiteral("15. März 2000"));
    EXPECT_EQ(b->geburtsortField()->text(), QStringLiteral("Köln"));
    // A text that is no date leaves the stage without a birth date, as if none had been saved, and
    // the field stays blank.
    auto *noDate = show(new WizardStufe1bScreen(
        dataOf({{"geburtsdatum", "bald"}}), [](WizardAgeCheckOutcome) {}, [] {}));
    EXPECT_FALSE(noDate->birthDate().isValid());
    EXPECT_TRUE(noDate->dateField()->shownText().isEmpty());
}

TEST_F(WizardPersonalStagesTest, AFailedSaveKeepsEveryInputAndNextWorksAgain)
{
    auto *stage = show(new WizardStufe1aScreen(WizardData(), next(), [] {}));
    stage->vornameField()->setText(QStringLiteral(" Erika "));
    stage->nachnameField()->setText(QStringLiteral("Muster"));
    api.saveResult = false;
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(snackbarText(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error);
    // The blanks around the name are still there: trimming applies to what is sent and does not
    // rewrite the field.
    EXPECT_EQ(stage->vornameField()->text(), QStringLiteral(" Erika "));
    EXPECT_TRUE(nexts.isEmpty());
    EXPECT_TRUE(stage->shell()->nextButton()->isEnabled());
    api.saveResult = true;
    ASSERT_TRUE(pressAndSettle(stage));
    // The fake records the failed attempt too, so two saves stand against a single forward action.
    EXPECT_EQ(api.saves.size(), 2);
    EXPECT_EQ(nexts.size(), 1);
}

TEST_F(WizardPersonalStagesTest, ALanguageSwitchKeepsTextCursorAndShownError)
{
    auto *stage = show(new WizardStufe1aScreen(WizardData(), next(), [] {}));
    stage->vornameField()->setText(QStringLiteral("Anna2"));
    // Position 2 is neither the start nor the end, so a field that is refilled during the switch
    // would show it by a moved cursor.
    stage->vornameField()->lineEdit()->setCursorPosition(2);
    press(stage);
    ASSERT_FALSE(stage->vornameField()->errorText().isEmpty());
    // The catalogue is installed first and the switch applied second, in both directions.
    LocalizationScope::instance().install(u"en");
    LanguageSwitch::instance().apply(QStringLiteral("en"));
    EXPECT_EQ(stage->vornameField()->text(), QStringLiteral("Anna2"));
    EXPECT_EQ(stage->vornameField()->lineEdit()->cursorPosition(), 2);
    // No press happens between the switch and this check, so the message under the field has to be
    // looked up again in the new language instead of staying the sentence set at the press.
    EXPECT_EQ(stage->vornameField()->errorText(),
              AppLocalizations::of(stage)->wizardErrOnlyLetters());
    // Guards the check above, which would also hold if the switch had no effect and both sides
    // were still German.
    EXPECT_NE(stage->vornameField()->errorText(),
              QStringLiteral("Nur Buchstaben, Leerzeichen, Bindestriche und Apostroph"));
    EXPECT_NE(stage->shell()->state().title, QStringLiteral("Schritt 1 von 8 · Identität"));
    // Switching back shows that the message follows in both directions, and the test ends in
    // German again.
    LocalizationScope::instance().install(u"de");
    LanguageSwitch::instance().apply(QStringLiteral("de"));
    EXPECT_EQ(stage->vornameField()->errorText(),
              QStringLiteral("Nur Buchstaben, Leerzeichen, Bindestriche und Apostroph"));
}

TEST_F(WizardPersonalStagesTest, StageOneBChecksThePlaceBeforeTheMissingDate)
{
    QList<WizardAgeCheckOutcome> outcomes;
    auto *stage = show(new WizardStufe1bScreen(
        WizardData(), [&](WizardAgeCheckOutcome outcome) { outcomes.append(outcome); }, [] {}));
    // Place and date are both missing, but just the place is reported. The date has its turn once
    // the place passes, and its message goes to the snackbar.
    press(stage);
    EXPECT_EQ(stage->geburtsortField()->errorText(),
              QStringLiteral("Dieses Feld ist erforderlich"));
    EXPECT_TRUE(snackbarText().isEmpty());
    // A place may contain a slash and a comma, which the name fields of stage 1a refuse.
    stage->geburtsortField()->setText(QStringLiteral("Halle/Saale, Sachsen-Anhalt"));
    press(stage);
    EXPECT_TRUE(stage->geburtsortField()->errorText().isEmpty());
    EXPECT_EQ(snackbarText(), QStringLiteral("Dieses Feld ist erforderlich"));
    EXPECT_TRUE(api.calls.isEmpty());
    EXPECT_TRUE(outcomes.isEmpty());
}

TEST_F(WizardPersonalStagesTest, StageOneBSavesAfterTheAgeCheckAndHandsOnTheVerdict)
{
    struct Case
    {
        const char *name;
        std::optional<WizardCheckAgeResult> answer;
        // The exact order of requests: the age check has to come before the save, because its
        // verdict decides whether anything is saved.
        QStringList calls;
        // Whether the outcome callback fires. It differs from whether a save happens: a too-young
        // applicant moves on without one.
        bool moves;
    };
    // ok and minor are saved and handed on. tooYoung is handed on without a save, so no birth data
    // is sent to saveStep. A check without an answer stops the stage.
    const Case cases[] = {
        {"ok",
         WizardCheckAgeResult{WizardAgeStatus::ok, std::nullopt},
         {QStringLiteral("checkAge"), QStringLiteral("saveStep")},
         true},
        {"minor with a duplicate",
         WizardCheckAgeResult{WizardAgeStatus::minor, WizardDuplicateAction::recentlyWithdrawn},
         {QStringLiteral("checkAge"), QStringLiteral("saveStep")},
         true},
        {"too young",
         WizardCheckAgeResult{WizardAgeStatus::tooYoung, WizardDuplicateAction::login},
         {QStringLiteral("checkAge")},
         true},
        {"check failed", std::nullopt, {QStringLiteral("checkAge")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fake lives through all the rows, so its records are emptied for each. ageChecks is
        // not, which is why its last entry is read below.
        api.calls.clear();
        api.saves.clear();
        api.ageResult = c.answer;
        QList<WizardAgeCheckOutcome> outcomes;
        auto *stage = show(new WizardStufe1bScreen(
            WizardData(), [&](WizardAgeCheckOutcome outcome) { outcomes.append(outcome); }, [] {}));
        stage->setBirthDate(QDate(2009, 3, 5));
        stage->geburtsortField()->setText(QStringLiteral(" Köln "));
        ASSERT_TRUE(pressAndSettle(stage));
        // Runs the event loop a little longer, so that an unwanted save or a second outcome
        // arriving late would still be caught by the checks below.
        spinFor(20ms);
        EXPECT_EQ(api.calls, c.calls);
        EXPECT_EQ(api.ageChecks.last(), QDate(2009, 3, 5));
        if (c.calls.contains(QStringLiteral("saveStep"))) {
            EXPECT_EQ(api.saves.last().first, WizardStep::stufe1b);
            EXPECT_EQ(lastSavedBody(),
                      QStringLiteral(R"({"geburtsdatum":"2009-03-05","geburtsort":"Köln"})"));
        }
        // A fatal check, because outcomes.first() below needs an entry.
        ASSERT_EQ(outcomes.size(), c.moves ? 1 : 0);
        if (c.moves) {
            EXPECT_EQ(outcomes.first().status, c.answer->status);
            EXPECT_EQ(outcomes.first().birthDate, QDate(2009, 3, 5));
            // A too-young verdict hands on no duplicate: the gate comes first.
            const bool tooYoung = c.answer->status == WizardAgeStatus::tooYoung;
            // The minor row passes recentlyWithdrawn through, while the too-young row drops its
            // login.
            EXPECT_EQ(outcomes.first().duplicateAction,
                      tooYoung ? std::nullopt : c.answer->duplicateAction);
        } else {
            // A failed age check shows the same text as a failed save.
            EXPECT_EQ(snackbarText(), catalogue.texts()->wizardErrSaveFailed());
        }
        navigator->pop();
    }
}

TEST_F(WizardPersonalStagesTest, StageOneBDoesNotMoveOnWhenItsSaveFails)
{
    // The age check passes and carries a duplicate, so the failing save is the one thing that can
    // hold the stage back.
    api.ageResult = WizardCheckAgeResult{WizardAgeStatus::ok, WizardDuplicateAction::pending};
    api.saveResult = false;
    int moves = 0;
    auto *stage = show(new WizardStufe1bScreen(
        WizardData(), [&](WizardAgeCheckOutcome) { ++moves; }, [] {}));
    stage->setBirthDate(QDate(1990, 1, 2));
    stage->geburtsortField()->setText(QStringLiteral("Bonn"));
    ASSERT_TRUE(pressAndSettle(stage));
    // Zero moves prove something just after the save has been tried and the stage is idle again;
    // both waits make sure of that.
    ASSERT_TRUE(waitUntil([&] { return api.count(QStringLiteral("saveStep")) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !stage->isBusy(); }));
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(snackbarText(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_EQ(stage->birthDate(), QDate(1990, 1, 2));
}

TEST_F(WizardPersonalStagesTest, TheBirthDatePickerSpansOneHundredTwentyYearsUpToToday)
{
    // Without a birth date the picker opens 25 years before today. From 29 February 2024 that day
    // does not exist in 1999, and the result is 1 March; QDate::addYears() would give 28 February.
    // A date already chosen is used as it is.
    EXPECT_EQ(WizardStufe1bScreen::initialPickerDate(QDate(), QDate(2025, 6, 1)),
              QDate(2000, 6, 1));
    EXPECT_EQ(WizardStufe1bScreen::initialPickerDate(QDate(), QDate(2024, 2, 29)),
              QDate(1999, 3, 1));
    EXPECT_EQ(WizardStufe1bScreen::initialPickerDate(QDate(1980, 7, 7), QDate(2024, 2, 29)),
              QDate(1980, 7, 7));
    // The lower end is 1 January of the year 120 years back: 2025 minus 120 is 1905, whatever
    // today's day and month.
    EXPECT_EQ(WizardStufe1bScreen::earliestPickerDate(QDate(2025, 6, 1)), QDate(1905, 1, 1));
}

TEST_F(WizardPersonalStagesTest, StageOneBOneSendsItsKeysInOrderAndNeedsARelation)
{
    auto *stage = show(new WizardStufe1b1Screen(WizardData(), next(), [] {}));
    ASSERT_EQ(stage->relationTiles().size(), 4);
    EXPECT_EQ(stage->relationTiles().at(3)->title(),
              QStringLiteral("Andere/r Erziehungsberechtigte/r"));
    stage->vornameField()->setText(QStringLiteral("Maria"));
    stage->nachnameField()->setText(QStringLiteral("Muster"));
    // Too short to be a number, so the message appears under the field. The longer number below
    // passes and is sent without its outer blanks, while the blanks inside it stay.
    stage->telefonField()->setText(QStringLiteral("+491"));
    press(stage);
    EXPECT_EQ(stage->telefonField()->errorText(), QStringLiteral("Ungültige Telefonnummer"));
    stage->telefonField()->setText(QStringLiteral(" +49 151 2345 678 "));
    press(stage);
    EXPECT_TRUE(stage->telefonField()->errorText().isEmpty());
    // A missing relation has no text field to stand under, so it is reported in the snackbar.
    EXPECT_EQ(snackbarText(), QStringLiteral("Dieses Feld ist erforderlich"));
    EXPECT_TRUE(api.calls.isEmpty());

    // Clicking a second tile takes the mark from the first, so a single relation is sent: that of
    // tile 0, mutter.
    QTest::mouseClick(stage->relationTiles().at(1), Qt::LeftButton);
    EXPECT_TRUE(stage->relationTiles().at(1)->isSelected());
    QTest::mouseClick(stage->relationTiles().at(0), Qt::LeftButton);
    EXPECT_FALSE(stage->relationTiles().at(1)->isSelected());
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1b1);
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(
                  R"({"parent_hint_vorname":"Maria","parent_hint_nachname":"Muster",)"
                  R"("parent_hint_telefon":"+49 151 2345 678","parent_hint_relation":"mutter"})"));
}

TEST_F(WizardPersonalStagesTest, PhoneFieldsDropLettersTypedOrPasted)
{
    auto *stage = show(new WizardStufe1b1Screen(WizardData(), next(), [] {}));
    QLineEdit *edit = stage->telefonField()->lineEdit();
    edit->setFocus();
    // The three letters vanish while the blank between them stays. The paste below shows that
    // brackets, hyphen and slash are kept as well.
    QTest::keyClicks(edit, QStringLiteral("+49a1b5 c1"));
    EXPECT_EQ(edit->text(), QStringLiteral("+4915 1"));
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("abc+49 (30) 12-3/4"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("+49 (30) 12-3/4"));
    // The cursor follows the filtered text: it stands after 15 characters, not after the 18 that
    // were pasted.
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

TEST_F(WizardPersonalStagesTest, APasteIntoAPhoneFieldDropsTheLettersBeforeItIsCut)
{
    auto *stage = show(new WizardStufe1b1Screen(WizardData(), next(), [] {}));
    WizardTextField *field = stage->telefonField();
    QLineEdit *edit = field->lineEdit();
    // The expected texts and cursor positions in the table are worked out for this limit and have
    // to be redone if it changes.
    ASSERT_EQ(field->maxLength(), 20);
    struct Case
    {
        const char *before;
        // Where the paste goes in; the text behind this position has to survive it.
        int cursor;
        const char *pasted;
        const char *after;
        // The position before the paste plus the number of characters that really went in.
        int cursorAfter;
    };
    // Row 1 pastes 22 characters. Cutting to 20 first would lose the final 67; dropping "Mobil:"
    // first leaves 16, which fit. Row 3 has 4 characters in place and room for 16, so the 17 left
    // after filtering lose one. Row 4 has 7 in place and room for 13: "-0-1234567890" goes in at
    // position 3, the cursor ends at 16, and " 151" stays behind it. Row 5 is full, so neither
    // text nor cursor changes.
    const Case cases[] = {
        // All the digits stay: the label goes, not the end of the number.
        {"", 0, "Mobil: +49 170 1234567", " +49 170 1234567", 16},
        {"", 0, "Tel.:+49 (0) 30 1234 5678 9012", "+49 (0) 30 1234 5678", 20},
        // What stood there stays; the paste is cut to what fits.
        {"+49 ", 4, "Handy:0151 23456789 012", "+49 0151 23456789 01", 20},
        {"+49 151", 3, "ab-0-1234567890123", "+49-0-1234567890 151", 16},
        {"+49 151 2345 6789 01", 7, "9", "+49 151 2345 6789 01", 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted);
        field->setText(QString::fromUtf8(c.before));
        edit->setFocus();
        // Set after the text, because QLineEdit::setText() moves the cursor to the end.
        edit->setCursorPosition(c.cursor);
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        edit->paste();
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
        EXPECT_EQ(edit->cursorPosition(), c.cursorAfter);
    }
    // Typing into a full field is refused as ever.
    field->setText(QStringLiteral("+49 151 2345 6789 01"));
    edit->setCursorPosition(4);
    // The cursor stands inside the text, so the key must neither push the last digit out nor
    // overwrite the next one.
    QTest::keyClicks(edit, QStringLiteral("7"));
    EXPECT_EQ(edit->text(), QStringLiteral("+49 151 2345 6789 01"));
}

TEST_F(WizardPersonalStagesTest, UnknownSavedCodesMarkNoTileButAreSavedAgain)
{
    // The relation counts as given although no tile shows it, so the press is not refused and the
    // saved code goes back unchanged.
    auto *parent = show(new WizardStufe1b1Screen(dataOf({{"parent_hint_vorname", "Maria"},
                                                         {"parent_hint_nachname", "Muster"},
                                                         {"parent_hint_telefon", "+4915123"},
                                                         {"parent_hint_relation", "tante"}}),
                                                 next(), [] {}));
    for (WizardChoiceCard *tile : parent->relationTiles())
        EXPECT_FALSE(tile->isSelected());
    ASSERT_TRUE(pressAndSettle(parent));
    EXPECT_EQ(api.saves.last().second.json()["parent_hint_relation"], "tante");

    // The two groups are read separately: an unknown code in one does not keep the other from
    // marking its tile.
    auto *personal = show(new WizardStufe1cScreen(
        dataOf({{"geschlecht", "x"}, {"familienstand", "verheiratet"}}), next(), [] {}));
    for (WizardChoiceCard *tile : personal->geschlechtTiles())
        EXPECT_FALSE(tile->isSelected());
    EXPECT_TRUE(personal->familienstandTiles().at(1)->isSelected());
    ASSERT_TRUE(pressAndSettle(personal));
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(R"({"geschlecht":"x","familienstand":"verheiratet"})"));
}

TEST_F(WizardPersonalStagesTest, StageOneCNeedsBothChoices)
{
    auto *stage = show(new WizardStufe1cScreen(WizardData(), next(), [] {}));
    EXPECT_EQ(stage->geschlechtTiles().at(0)->title(), QStringLiteral("Männlich"));
    EXPECT_EQ(stage->familienstandTiles().at(3)->title(), QStringLiteral("Verwitwet"));
    press(stage);
    EXPECT_EQ(snackbarText(), QStringLiteral("Dieses Feld ist erforderlich"));
    QTest::mouseClick(stage->geschlechtTiles().at(2), Qt::LeftButton);
    // Clears the first message, so the same text below has to come from the second press.
    navigator->snackbar()->dismiss();
    press(stage);
    EXPECT_EQ(snackbarText(), QStringLiteral("Dieses Feld ist erforderlich"));
    EXPECT_TRUE(api.calls.isEmpty());
    QTest::mouseClick(stage->familienstandTiles().at(0), Qt::LeftButton);
    // The two rows of tiles are separate groups; a click in one leaves the choice in the other.
    EXPECT_TRUE(stage->geschlechtTiles().at(2)->isSelected());
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1c);
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(R"({"geschlecht":"divers","familienstand":"ledig"})"));
}

TEST_F(WizardPersonalStagesTest, PressingAgainWhileASaveRunsSendsNothing)
{
    auto *stage = show(new WizardStufe1cScreen(
        dataOf({{"geschlecht", "weiblich"}, {"familienstand", "ledig"}}), next(), [] {}));
    // Holds back the answer to the save, which keeps the stage busy while the test presses again.
    api.hold(QStringLiteral("saveStep"));
    press(stage);
    ASSERT_TRUE(waitUntil([&] { return api.waiting(QStringLiteral("saveStep")) == 1; }));
    press(stage);
    // Calls the stage directly and so goes past the button. A disabled button would not be enough
    // here: submit() itself has to ignore the call while a save is running.
    stage->submit();
    EXPECT_EQ(api.count(QStringLiteral("saveStep")), 1);
    api.release(QStringLiteral("saveStep"));
    // Once the held answer is released, the first press still finishes and moves the stage on.
    ASSERT_TRUE(waitUntil([&] { return nexts.size() == 1; }));
}

// A screen reader's action on a tile chooses it as a click does ("Toggle" used to mark the
// tile and leave the choice empty).
TEST_F(WizardPersonalStagesTest, AScreenReadersActionChoosesATileAsAClickDoes)
{
    auto *stage = show(new WizardStufe1cScreen(WizardData(), next(), [] {}));
    for (WizardChoiceCard *tile :
         {stage->geschlechtTiles().at(0), stage->familienstandTiles().at(1)}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(face, nullptr);
        // The tiles present themselves as radio buttons, which fits a choice of one per group.
        EXPECT_EQ(face->role(), QAccessible::RadioButton);
        EXPECT_FALSE(face->state().checked);
        // The action goes through the accessibility interface, without any mouse or key event.
        face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(face->state().checked);
    }
    // The mark alone would not show that the stage knows the choice; the saved body does, as a
    // missing choice would be refused.
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_TRUE(snackbarText().isEmpty());
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(R"({"geschlecht":"maennlich","familienstand":"verheiratet"})"));
}

// Every control of a stage shows where the keyboard is, the first Tab lands on a control (not
// on the page's scroll area), and Tab and Space alone go through the stage.
TEST_F(WizardPersonalStagesTest, TabAndSpaceAloneGoThroughAStageAndEveryControlShowsItsFocus)
{
    // The focus mark is measured in drawn pixels below, so the theme is applied before the stage
    // is built.
    Theme::apply();
    auto *stage = show(new WizardStufe1cScreen(WizardData(), next(), [] {}));
    // Without an active window QApplication::focusWidget() is null and the key presses below would
    // have no receiver.
    ASSERT_TRUE(KeyboardWalk::activate(window.get()));
    const QList<QWidget *> chain = KeyboardWalk::tabChain(window.get());
    // A lower bound, so that a broken, nearly empty chain cannot pass the loop below for lack of
    // controls.
    ASSERT_GE(chain.size(), 10) << "the bar's buttons, eleven tiles and the two bottom buttons";
    for (QWidget *control : chain) {
        SCOPED_TRACE(control->metaObject()->className()
                     + (" " + control->accessibleName()).toStdString());
        EXPECT_EQ(qobject_cast<QAbstractScrollArea *>(control), nullptr);
        // The mark has to cover at least as many pixels as the control's perimeter, about what a
        // one-pixel line around it would need.
        EXPECT_GE(KeyboardWalk::markPixels(window.get(), control),
                  KeyboardWalk::perimeter(control));
    }

    // Walks forward with real Tab presses from wherever the focus is. The limit of 40 ends the
    // loop if the target cannot be reached, and the result then tells the caller so.
    const auto tabTo = [](QWidget *target) {
        for (int press = 0; press < 40 && QApplication::focusWidget() != target; ++press)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(stage->geschlechtTiles().at(1)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(tabTo(stage->familienstandTiles().at(0)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // The forward button is reached and pressed by key as well, so the save below involves no
    // mouse at all.
    ASSERT_TRUE(tabTo(stage->shell()->nextButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return nexts.size() == 1; }));
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(R"({"geschlecht":"weiblich","familienstand":"ledig"})"));
}
