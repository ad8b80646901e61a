/*
 * Drives three wizard screens through their fields and next button, then compares field errors,
 * notices and the exact JSON body handed to the scripted API. Each test builds a screen from a
 * WizardData, empty for defaults or filled through dataOf for saved values, and sets text as a
 * user would. press serves the cases where the screen must refuse locally, with error texts
 * checked straight afterwards; pressAndSettle serves those where a save is expected to finish.
 * GoogleTest creates a new fixture object for each test, so answers scripted on api in one test do
 * not reach the next.
 */
#include "support/wizard_stage_fixture.h"

#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_stufe_1d_screen.h"
#include "screens/wizard/wizard_stufe_1e_screen.h"
#include "screens/wizard/wizard_stufe_1f_screen.h"
#include "services/core/app_settings.h"
#include "support/fake_wizard_api.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Stages 1d to 1f over scripted registration answers: the residence status that follows the
// nationality, the address rules, and the member e-mail derived from the member number.
class WizardOriginAddressStagesTest : public WizardStageFixture
{
};

TEST_F(WizardOriginAddressStagesTest, StageOneDUntouchedSavesTheGermanDefaults)
{
    auto *stage = show(new WizardStufe1dScreen(WizardData(), next(), [] {}));
    EXPECT_EQ(stage->staatField()->text(), QStringLiteral("deutsch"));
    EXPECT_EQ(stage->mutterspracheField()->text(), QStringLiteral("de"));
    EXPECT_FALSE(stage->showsResidenceList());
    EXPECT_EQ(stage->residenceNoticeText(),
              QStringLiteral("Kein Aufenthaltstitel erforderlich — Deutscher Staatsangehöriger."));
    // ASSERT rather than EXPECT, because a failure has to end the test here: last() on the next
    // line needs at least one recorded save.
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1d);
    // The body is compared as text, so key order and spacing count as well as values. The status
    // is sent although no residence list was shown, since it comes from the nationality.
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(R"({"staatsangehoerigkeit":"deutsch",)"
                             R"("aufenthaltsstatus":"deutsch","muttersprache":"de"})"));
}

// The steps share one screen and run in order, because the expected status depends on the previous
// nationality as well as the new one. Reordering the rows changes the right answers.
TEST_F(WizardOriginAddressStagesTest, TheResidenceStatusFollowsTheNationality)
{
    auto *stage = show(new WizardStufe1dScreen(WizardData(), next(), [] {}));
    QComboBox *list = stage->residenceList();
    struct Step
    {
        const char *nationality;
        WizardCitizenshipBucket bucket;
        // An empty string means that no status is chosen, which the loop also uses to pick the
        // expected list index.
        const char *status; // after the change
        bool list;
    };
    // Leaving the prefilled "deutsch" for a third country clears the derived status, so the list
    // opens with nothing selected instead of carrying "deutsch" over.
    stage->staatField()->setText(QStringLiteral("ukrainisch"));
    EXPECT_TRUE(stage->showsResidenceList());
    EXPECT_EQ(stage->aufenthaltsstatus(), QString());
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->count(), 11);
    list->setCurrentIndex(8);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // sends the signal itself to imitate a click on entry 8.
    Q_EMIT list->activated(8);
    EXPECT_EQ(stage->aufenthaltsstatus(), QStringLiteral("duldung"));
    // A move between third-country texts keeps the chosen "duldung". Passing through "französisch"
    // replaces it with the EU status, and "syrisch" then starts empty, so the earlier choice is
    // not restored. "  German " shows that outer spaces, case and the English word are accepted,
    // and "Osterreichisch" that the umlaut may be missing. Empty text has its own bucket but
    // leaves the last status, "deutsch", in place.
    const Step steps[] = {
        {"Ukrainisch, Russisch", WizardCitizenshipBucket::thirdCountry, "duldung", true},
        {"französisch", WizardCitizenshipBucket::euEea, "eu_eea_freizuegigkeit", false},
        {"syrisch", WizardCitizenshipBucket::thirdCountry, "", true},
        {"  German ", WizardCitizenshipBucket::german, "deutsch", false},
        {"", WizardCitizenshipBucket::none, "deutsch", false},
        {"Osterreichisch", WizardCitizenshipBucket::euEea, "eu_eea_freizuegigkeit", false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.nationality);
        stage->staatField()->setText(QString::fromUtf8(s.nationality));
        EXPECT_EQ(stage->bucket(), s.bucket);
        EXPECT_EQ(stage->aufenthaltsstatus(), QString::fromUtf8(s.status));
        EXPECT_EQ(stage->showsResidenceList(), s.list);
        if (s.list) {
            // The first character of an empty status is the terminating zero, so that row expects
            // -1; a kept "duldung" expects index 8, the entry picked before the loop.
            EXPECT_EQ(list->currentIndex(), s.status[0] ? 8 : -1);
        }
    }
    // With the field empty the notice asks for a nationality, even though the loop showed that an
    // earlier status can remain stored. The notice therefore can't be worked out from the status
    // alone.
    stage->staatField()->setText(QString());
    EXPECT_EQ(stage->residenceNoticeText(),
              QStringLiteral("Bitte oben zuerst die Staatsangehörigkeit eintragen — wir zeigen nur "
                             "die passenden Optionen."));
    stage->staatField()->setText(QStringLiteral("polnisch"));
    EXPECT_EQ(stage->residenceNoticeText(), QStringLiteral("EU-/EWR-/CH-Bürger — Freizügigkeit."));
}

TEST_F(WizardOriginAddressStagesTest, AThirdCountryNeedsAResidenceStatus)
{
    // One German entry in a combined nationality is not enough to skip the question: "deutsch,
    // rumänisch" still shows the residence list and requires a choice.
    auto *stage = show(new WizardStufe1dScreen(
        dataOf({{"staatsangehoerigkeit", "deutsch, rumänisch"}, {"muttersprache", "Rumänisch"}}),
        next(), [] {}));
    EXPECT_TRUE(stage->showsResidenceList());
    press(stage);
    EXPECT_EQ(stage->residenceErrorText(), QStringLiteral("Dieses Feld ist erforderlich"));
    // The refusal happens before any request, so the missing status must be caught on the screen
    // itself.
    EXPECT_TRUE(api.calls.isEmpty());
    // Entry 0 is a real choice, "aufenthaltserlaubnis", and not a placeholder. Only index -1
    // stands for nothing selected.
    stage->residenceList()->setCurrentIndex(0);
    Q_EMIT stage->residenceList()->activated(0);
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_TRUE(stage->residenceErrorText().isEmpty());
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(
                  R"({"staatsangehoerigkeit":"deutsch, rumänisch",)"
                  R"("aufenthaltsstatus":"aufenthaltserlaubnis","muttersprache":"Rumänisch"})"));
}

TEST_F(WizardOriginAddressStagesTest, StageOneDOpensOnWhatWasSaved)
{
    // The saved status has to survive the first evaluation of the nationality, which would
    // otherwise leave the list empty as it does for a fresh third-country entry.
    auto *stage = show(new WizardStufe1dScreen(dataOf({{"staatsangehoerigkeit", "Syrisch"},
                                                       {"aufenthaltsstatus", "subsidiaerer_schutz"},
                                                       {"muttersprache", "arabisch"}}),
                                               next(), [] {}));
    EXPECT_TRUE(stage->showsResidenceList());
    EXPECT_EQ(stage->residenceList()->currentText(),
              QStringLiteral("Subsidiärer Schutz (§ 25 Abs. 2 Satz 1 Alt. 2)"));
    // A value outside the list selects nothing and must be chosen again.
    auto *unknown = show(new WizardStufe1dScreen(
        dataOf({{"staatsangehoerigkeit", "syrisch"}, {"aufenthaltsstatus", "visum"}}), next(),
        [] {}));
    EXPECT_EQ(unknown->residenceList()->currentIndex(), -1);
    EXPECT_EQ(unknown->aufenthaltsstatus(), QString());
    // A saved German status with a saved EU nationality follows the nationality.
    auto *eu = show(new WizardStufe1dScreen(
        dataOf({{"staatsangehoerigkeit", "italienisch"}, {"aufenthaltsstatus", "deutsch"}}), next(),
        [] {}));
    // The nationality wins over the contradicting saved status, so stale data is corrected on
    // opening, without any edit by the user.
    EXPECT_EQ(eu->aufenthaltsstatus(), QStringLiteral("eu_eea_freizuegigkeit"));
}

TEST_F(WizardOriginAddressStagesTest, StageOneDChecksNationalityAndMotherTongue)
{
    auto *stage = show(new WizardStufe1dScreen(WizardData(), next(), [] {}));
    struct Case
    {
        const char *staat;
        const char *sprache;
        const char *staatError;
        const char *spracheError;
    };
    // Both fields are wrong in each row, so a press must report them together and not stop at the
    // first. The second row reuses the screen, which also proves that new messages replace the old
    // ones: "d" is too short, while "de2" is long enough but contains a digit.
    const Case cases[] = {
        {"", "d", "Dieses Feld ist erforderlich", "Zu kurz (mindestens 2 Zeichen)"},
        {"deutsch1", "de2", "Nur Buchstaben, Leerzeichen, Bindestriche und Apostroph",
         "Nur Buchstaben, Leerzeichen, Bindestriche und Apostroph"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.staat);
        stage->staatField()->setText(QString::fromUtf8(c.staat));
        stage->mutterspracheField()->setText(QString::fromUtf8(c.sprache));
        press(stage);
        EXPECT_EQ(stage->staatField()->errorText(), QString::fromUtf8(c.staatError));
        EXPECT_EQ(stage->mutterspracheField()->errorText(), QString::fromUtf8(c.spracheError));
    }
    EXPECT_TRUE(api.calls.isEmpty());
}

TEST_F(WizardOriginAddressStagesTest, StageOneESavesTheTrimmedAddress)
{
    auto *stage = show(new WizardStufe1eScreen(WizardData(), next(), [] {}));
    EXPECT_EQ(stage->landField()->text(), QStringLiteral("Deutschland"));
    // The outer spaces must be gone from the saved body, while the digits and full stops inside
    // the street name are allowed and kept.
    stage->strasseField()->setText(QStringLiteral(" Str. des 17. Juni "));
    stage->hausnummerField()->setText(QStringLiteral("12a/3b"));
    stage->plzField()->setText(QStringLiteral("10115"));
    stage->ortField()->setText(QStringLiteral("Frankfurt (Oder)"));
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1e);
    // The raw strings use the delimiter x because the town ends in a bracket followed by a quote,
    // which would close a plain raw string too early.
    EXPECT_EQ(
        lastSavedBody(),
        QStringLiteral(R"x({"strasse":"Str. des 17. Juni","hausnummer":"12a/3b","plz":"10115",)x"
                       R"x("ort":"Frankfurt (Oder)","land":"Deutschland"})x"));
}

TEST_F(WizardOriginAddressStagesTest, StageOneEOpensOnSavedValuesAndChecksEachField)
{
    // The postcode is a JSON number here and must still appear as text. Each value breaks its own
    // field's rule: a comma in the street, a space in "12 a", digits in the town and a country
    // left blank.
    auto *stage = show(new WizardStufe1eScreen(dataOf({{"strasse", "Hauptstraße, Hof"},
                                                       {"hausnummer", "12 a"},
                                                       {"plz", 101},
                                                       {"ort", "Berlin 10"},
                                                       {"land", ""}}),
                                               next(), [] {}));
    EXPECT_EQ(stage->plzField()->text(), QStringLiteral("101"));
    // An absent country is filled with "Deutschland", as the previous test shows, but a saved
    // empty one is not. Treating both alike would hide the required-field error checked below.
    EXPECT_EQ(stage->landField()->text(), QString()) << "a saved empty country stays empty";
    press(stage);
    EXPECT_EQ(stage->strasseField()->errorText(), QStringLiteral("Ungültiger Straßenname"));
    EXPECT_EQ(stage->hausnummerField()->errorText(),
              QStringLiteral("Ungültige Hausnummer (z.B. 12, 12a, 12/3)"));
    // 101 consists of digits only and is still refused, so the check covers more than the message
    // says; 10115 passes in the previous test.
    EXPECT_EQ(stage->plzField()->errorText(), QStringLiteral("Ungültige PLZ (nur Ziffern)"));
    EXPECT_EQ(stage->ortField()->errorText(),
              QStringLiteral("Nur Buchstaben, Leerzeichen, Bindestriche und Apostroph"));
    EXPECT_EQ(stage->landField()->errorText(), QStringLiteral("Dieses Feld ist erforderlich"));
    EXPECT_TRUE(api.calls.isEmpty());
    auto *numbered = show(new WizardStufe1eScreen(dataOf({{"plz", 10115}}), next(), [] {}));
    EXPECT_EQ(numbered->plzField()->text(), QStringLiteral("10115"));
}

TEST_F(WizardOriginAddressStagesTest, StageOneFDerivesTheMemberMailFromTheNumber)
{
    // The expected addresses below are written out with this domain, so a changed setting fails
    // here first and explains the later mismatches.
    EXPECT_EQ(AppSettings::instance().memberMailDomain(), QStringLiteral("kalvoro-ev.de"));
    EXPECT_EQ(WizardStufe1fScreen::derivedEmail(std::nullopt), QString());
    // The first character of the member number is dropped: "A1" gives "1" before the @ sign, while
    // "A" leaves nothing and so yields no address at all.
    EXPECT_EQ(WizardStufe1fScreen::derivedEmail(QStringLiteral("A")), QString());
    EXPECT_EQ(WizardStufe1fScreen::derivedEmail(QStringLiteral("A1")),
              QStringLiteral("1@kalvoro-ev.de"));

    auto *none = show(new WizardStufe1fScreen(WizardData(), next(), [] {}));
    EXPECT_EQ(none->telefonField()->text(), QStringLiteral("+49 "));
    EXPECT_EQ(none->shownEmail(), QStringLiteral("—"));
    // The prefilled "+49 " counts as empty, so an untouched field is reported as required and not
    // as an invalid number.
    press(none);
    EXPECT_EQ(none->telefonField()->errorText(), QStringLiteral("Dieses Feld ist erforderlich"));
    EXPECT_TRUE(api.calls.isEmpty());
    none->telefonField()->setText(QStringLiteral("+4915"));
    ASSERT_TRUE(pressAndSettle(none));
    // The dash is for display only; without a member number the body carries an empty email.
    EXPECT_EQ(lastSavedBody(), QStringLiteral(R"({"telefon_mobil":"+4915","email":""})"));

    // Set before the screen is built, because the address is expected as soon as the stage is
    // shown.
    api.number = QStringLiteral("A12345");
    auto *numbered =
        show(new WizardStufe1fScreen(dataOf({{"telefon_mobil", "+49 151 99"}}), next(), [] {}));
    EXPECT_EQ(numbered->shownEmail(), QStringLiteral("12345@kalvoro-ev.de"));
    ASSERT_TRUE(pressAndSettle(numbered));
    EXPECT_EQ(api.saves.last().first, WizardStep::stufe1f);
    EXPECT_EQ(lastSavedBody(),
              QStringLiteral(R"({"telefon_mobil":"+49 151 99","email":"12345@kalvoro-ev.de"})"));
}

TEST_F(WizardOriginAddressStagesTest, StageOneFRefusesAnInvalidNumberAndKeepsInputOnAFailedSave)
{
    auto *stage = show(new WizardStufe1fScreen(WizardData(), next(), [] {}));
    stage->telefonField()->setText(QStringLiteral("+4 1"));
    press(stage);
    EXPECT_EQ(stage->telefonField()->errorText(), QStringLiteral("Ungültige Telefonnummer"));
    stage->telefonField()->setText(QStringLiteral("+49 151 1234"));
    // Scripted only after the invalid number was refused, so the failure applies to the save of a
    // valid one.
    api.saveResult = false;
    ASSERT_TRUE(pressAndSettle(stage));
    EXPECT_EQ(snackbarText(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_EQ(stage->telefonField()->text(), QStringLiteral("+49 151 1234"));
    // A failed save must neither advance the wizard nor lose the input, and the button has to be
    // usable again so that the user can retry.
    EXPECT_TRUE(nexts.isEmpty());
    EXPECT_TRUE(stage->shell()->nextButton()->isEnabled());
}
