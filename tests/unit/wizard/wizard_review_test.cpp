/*
 * Checks what becomes of stored stage records and answers before an applicant reads them: the
 * counts and state of the summary, the eight stage rows, the split lines of a note and the
 * label-value entries of a stage preview. Stage records are written as JSON and pass through
 * WizardAnswers::statusProbe, so summary, rows and preview get the parsed type instead of
 * hand-built structs. The preview tests share a fixture that holds a German catalogue and a fixed
 * time zone while a test runs, because the expected texts are German literals.
 */
#include "l10n/app_localizations.h"
#include "services/wizard/wizard_answers.h"
#include "services/wizard/wizard_review_labels.h"
#include "services/wizard/wizard_review_note.h"
#include "services/wizard/wizard_review_summary.h"
#include "services/wizard/wizard_service.h"
#include "services/wizard/wizard_stufe_preview.h"
#include "support/scoped_catalogue.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

using ReviewJson = nlohmann::ordered_json;

namespace {

// Stage records as check_status sends them, read by the service's own reader.
QList<WizardStufeStatus> reviewRecords(const ReviewJson &stufen)
{
    // statusProbe takes a whole reply, so the stage array is wrapped with a success flag first. A
    // reply it does not accept becomes an empty list here, and the tests then fail on their counts
    // or rows.
    const auto probe =
        WizardAnswers::statusProbe(ReviewJson{{"success", true}, {"stufen", stufen}});
    return probe ? probe->stufen : QList<WizardStufeStatus>();
}

// Two approvals by different people are what the summary counts as validated. The same status with
// a single approval does not count, as stage 4 of threeAndOne below shows.
ReviewJson reviewApproved(int stufe)
{
    return ReviewJson{{"stufe", stufe},
                      {"status", "geprueft"},
                      {"approvals",
                       {{{"decision", "geprueft"}, {"approver_name", "Ada"}},
                        {{"decision", "geprueft"}, {"approver_name", "Ben"}}}}};
}

} // namespace

// What the status card makes of the review: the rejected and validated counts and the state,
// where a rejection outranks an active account.
TEST(WizardReviewSummaryTest, CountsAndStateFollowTheRecords)
{
    struct Case
    {
        const char *name;
        ReviewJson stufen;
        // Passed to WizardReviewSummary::of beside the records, since the records themselves do
        // not say whether the account is active.
        bool active;
        int rejected;
        int validated;
        WizardReviewSummary::State state;
        // Needs all eight stages validated and does not depend on activation: the "eight of eight"
        // case is complete while its state is still inReview.
        bool complete;
    };
    // Stage 4 carries the status "geprueft" but one approval, so the expected count is 3 and not
    // 4: the status alone does not validate a stage.
    ReviewJson threeAndOne = ReviewJson::array(
        {reviewApproved(1), reviewApproved(2), reviewApproved(3),
         ReviewJson{
             {"stufe", 4}, {"status", "geprueft"}, {"approvals", {{{"decision", "geprueft"}}}}}});
    ReviewJson seven = ReviewJson::array();
    ReviewJson eight = ReviewJson::array();
    // The two arrays differ in stage 8 alone, which puts the cases on both sides of the limit: 7
    // of 8 is incomplete, 8 of 8 is complete.
    for (int stufe = 1; stufe <= 8; ++stufe) {
        if (stufe < 8)
            seven.push_back(reviewApproved(stufe));
        eight.push_back(reviewApproved(stufe));
    }
    // Stage 3 has no approvals at all; its status is enough to count it as rejected, while stage 1
    // still counts as validated.
    const ReviewJson rejected =
        ReviewJson::array({reviewApproved(1), ReviewJson{{"stufe", 3}, {"status", "abgelehnt"}}});
    // The reverse source of a rejection: the status is merely "ausgefuellt", but one approval
    // decided "abgelehnt", so the stage counts as rejected.
    const ReviewJson rejectedByApproval = ReviewJson::array({ReviewJson{
        {"stufe", 2}, {"status", "ausgefuellt"}, {"approvals", {{{"decision", "abgelehnt"}}}}}});
    const Case cases[] = {
        {"nothing yet", ReviewJson::array(), false, 0, 0, WizardReviewSummary::State::inReview,
         false},
        {"three plus one single approval", threeAndOne, false, 0, 3,
         WizardReviewSummary::State::inReview, false},
        {"seven of eight", seven, false, 0, 7, WizardReviewSummary::State::inReview, false},
        {"eight of eight", eight, false, 0, 8, WizardReviewSummary::State::inReview, true},
        {"active", eight, true, 0, 8, WizardReviewSummary::State::activated, true},
        {"rejected", rejected, false, 1, 1, WizardReviewSummary::State::correctionNeeded, false},
        {"rejected while active", rejected, true, 1, 1,
         WizardReviewSummary::State::correctionNeeded, false},
        {"a rejecting approval", rejectedByApproval, false, 1, 0,
         WizardReviewSummary::State::correctionNeeded, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const WizardReviewSummary summary =
            WizardReviewSummary::of(reviewRecords(c.stufen), c.active);
        EXPECT_EQ(summary.rejectedCount, c.rejected);
        EXPECT_EQ(summary.validatedCount, c.validated);
        EXPECT_EQ(summary.state, c.state);
        EXPECT_EQ(summary.complete(), c.complete);
        // Progress is the validated share of the eight stages, so three validated stages give
        // 0.375. The divisor is a double because an integer division would give 0 for anything
        // below eight.
        EXPECT_DOUBLE_EQ(summary.progress(), c.validated / 8.0);
    }
}

// Three input records become eight rows. Stage 3 occurs twice and the second record decides its
// status, stage 12 lies outside the range and gets no row, and the seven stages without a record
// are filled in as "offen".
TEST(WizardReviewSummaryTest, RowsAreTheEightStagesWithTheLaterRecordWinning)
{
    const QList<WizardStufeStatus> rows = WizardReviewSummary::rows(
        reviewRecords(ReviewJson::array({ReviewJson{{"stufe", 3}, {"status", "ausgefuellt"}},
                                         ReviewJson{{"stufe", 3}, {"status", "abgelehnt"}},
                                         ReviewJson{{"stufe", 12}, {"status", "geprueft"}}})));
    ASSERT_EQ(rows.size(), 8);
    // Row order is stage order, so index 2 is stage 3, the one stage with a usable record.
    for (int index = 0; index < 8; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(rows.at(index).stufe, index + 1);
        EXPECT_EQ(rows.at(index).status,
                  index == 2 ? QStringLiteral("abgelehnt") : QStringLiteral("offen"));
        // A filled-in row must carry no data of its own, neither a completion date nor approvals
        // taken over from a neighbouring record.
        if (index != 2) {
            EXPECT_FALSE(rows.at(index).ausgefuelltAm.has_value());
            EXPECT_TRUE(rows.at(index).approvals.isEmpty());
        }
    }
}

TEST(WizardReviewNoteTest, LinesNamingAFieldGetALabel)
{
    struct Case
    {
        const char *note;
        QList<WizardReviewNoteLine> lines;
        // Expected answer of hasLabels for the parsed lines; it is false for an empty list as well
        // as for lines whose label is empty.
        bool labels;
    };
    // A line is split at its first colon, so "Zeit: 10:30 passt nicht" keeps "10:30 passt nicht"
    // whole as its text. With nothing after the colon, as in "Adresse:", the entire line stays
    // text without a label. Both parts are trimmed and blank lines dropped, which leaves a single
    // line of the "Name" note.
    const Case cases[] = {
        {"Leistungsbescheid: unlesbar\nDatum: fehlt",
         {{QStringLiteral("Leistungsbescheid"), QStringLiteral("unlesbar")},
          {QStringLiteral("Datum"), QStringLiteral("fehlt")}},
         true},
        {"Bitte neu hochladen", {{QString(), QStringLiteral("Bitte neu hochladen")}}, false},
        {"Adresse:", {{QString(), QStringLiteral("Adresse:")}}, false},
        {"  \n Name :  falsch geschrieben  \n\n",
         {{QStringLiteral("Name"), QStringLiteral("falsch geschrieben")}},
         true},
        {"Zeit: 10:30 passt nicht",
         {{QStringLiteral("Zeit"), QStringLiteral("10:30 passt nicht")}},
         true},
        {"", {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note);
        const QList<WizardReviewNoteLine> lines =
            WizardReviewNote::parse(QString::fromUtf8(c.note));
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(WizardReviewNote::hasLabels(lines), c.labels);
    }
}

// Gives the preview tests one short call, entries(), with a default member number and no stage
// records, so that a test names just the inputs it varies.
class WizardStufePreviewTest : public ::testing::Test
{
protected:
    QList<WizardPreviewEntry> entries(int stufe, const ReviewJson &data,
                                      const QString &number = QStringLiteral("A12345"),
                                      const ReviewJson &stufen = ReviewJson::array())
    {
        return WizardStufePreview::entriesFor(stufe, data, reviewRecords(stufen), number,
                                              *catalogue.texts());
    }

    // Catalogue and zone are rebuilt for each test and restored after it. The zone is pinned so
    // that date and time texts do not depend on the machine running the test.
    ScopedCatalogue catalogue{QStringLiteral("de")};
    ScopedTimeZone zone{"Europe/Berlin"};
};

TEST_F(WizardStufePreviewTest, StageOneShowsEveryAnswerInOrder)
{
    // Seventeen answers give fourteen rows: the empty birth name and house number are left out,
    // and postcode and town share one row. The input also covers a first name with spaces around
    // it, which is trimmed, and a postcode stored as a number, which is read as text.
    const ReviewJson data{{"vorname", " Lena "},
                          {"nachname", "Berg"},
                          {"geburtsname", ""},
                          {"geburtsdatum", "1990-04-07"},
                          {"geburtsort", "Kiel"},
                          {"geschlecht", "keine_angabe"},
                          {"familienstand", "ledig"},
                          {"staatsangehoerigkeit", "DE"},
                          {"aufenthaltsstatus", "subsidiaerer_schutz"},
                          {"muttersprache", "Deutsch"},
                          {"strasse", "Hafenweg"},
                          {"hausnummer", ""},
                          {"plz", 24103},
                          {"ort", "Kiel"},
                          {"land", "Deutschland"},
                          {"telefon_mobil", "0151 1"},
                          {"email", "lena@example.org"}};
    // The last row does not show the saved address but one derived from the member number: A12345
    // loses its first letter and becomes the part before the @.
    const QList<WizardPreviewEntry> expected{
        {QStringLiteral("Vornamen"), QStringLiteral("Lena")},
        {QStringLiteral("Familienname"), QStringLiteral("Berg")},
        {QStringLiteral("Geburtsdatum"), QStringLiteral("07.04.1990")},
        {QStringLiteral("Geburtsort"), QStringLiteral("Kiel")},
        {QStringLiteral("Geschlecht"), QStringLiteral("keine_angabe")},
        {QStringLiteral("Familienstand"), QStringLiteral("Ledig")},
        {QStringLiteral("Staatsangehörigkeit"), QStringLiteral("DE")},
        {QStringLiteral("Aufenthaltsstatus (optional)"), QStringLiteral("Subsidiärer Schutz")},
        {QStringLiteral("Muttersprache"), QStringLiteral("Deutsch")},
        {QStringLiteral("Straße"), QStringLiteral("Hafenweg")},
        {QStringLiteral("PLZ"), QStringLiteral("24103 Kiel")},
        {QStringLiteral("Land"), QStringLiteral("Deutschland")},
        {QStringLiteral("Mobilnummer"), QStringLiteral("0151 1")},
        {QStringLiteral("Deine Mitglieder-E-Mail"), QStringLiteral("12345@kalvoro-ev.de")},
    };
    EXPECT_EQ(entries(1, data), expected);

    // A birth name shows; a one-letter member number falls back to the saved address.
    ReviewJson more = data;
    // The birth name adds one row to the fourteen, hence 15 below. The new birth date is not in
    // the stored year-month-day form and is therefore shown unchanged instead of being
    // reformatted.
    more["geburtsname"] = "Meyer";
    more["geburtsdatum"] = "7.4.1990";
    const QList<WizardPreviewEntry> shown = entries(1, more, QStringLiteral("A"));
    ASSERT_EQ(shown.size(), 15);
    // The added row appears in its place after the family name, not at the end, which moves the
    // birth date to index 3.
    EXPECT_EQ(shown.at(2), (WizardPreviewEntry{QStringLiteral("Geburtsname (optional)"),
                                               QStringLiteral("Meyer")}));
    EXPECT_EQ(shown.at(3).value, QStringLiteral("7.4.1990"));
    EXPECT_EQ(shown.last().value, QStringLiteral("lena@example.org"));
}

TEST_F(WizardStufePreviewTest, StagesTwoToEightUseTheSheetsLabels)
{
    struct Case
    {
        const char *name;
        int stufe;
        ReviewJson data;
        QList<WizardPreviewEntry> expected;
    };
    // Every case gets this record, but it belongs to stage 6 alone. That is why stage 6 shows a
    // reading time and stage 7 shows a dash.
    const ReviewJson stufen = ReviewJson::array({ReviewJson{
        {"stufe", 6}, {"status", "geprueft"}, {"ausgefuellt_am", "2025-08-03 14:05:00"}}});
    // Saved answers can change which rows appear. With "alg1" the stored payment method is ignored
    // and one row says that no fee is due; with "nein" method and day get a row each. A custom
    // start without a date loses the brackets too, and stage 9 yields nothing even though data is
    // present.
    const Case cases[] = {
        {"membership type",
         2,
         {{"mitgliedsart", "foerdermitglied"}},
         {{QStringLiteral("Mitgliedsart"), QStringLiteral("Fördermitglied")}}},
        {"financial situation",
         3,
         {{"finanzielle_situation", "alg1"}},
         {{QStringLiteral("Finanzielle Situation"), QStringLiteral("Arbeitslosengeld I")}}},
        {"fee exempt payment",
         4,
         {{"finanzielle_situation", "alg1"}, {"zahlungsmethode", "ueberweisung"}},
         {{QStringLiteral("Zahlung"), QStringLiteral("Beitragsfrei (kein Beitrag erforderlich)")}}},
        {"payment",
         4,
         {{"finanzielle_situation", "nein"},
          {"zahlungsmethode", "sepa_lastschrift"},
          {"zahlungstag", 15}},
         {{QStringLiteral("Zahlungsmethode"), QStringLiteral("SEPA-Lastschrift")},
          {QStringLiteral("Zahlungstag"), QStringLiteral("15")}}},
        {"custom start",
         5,
         {{"mitgliedschaftsbeginn_option", "anderes_datum"},
          {"mitgliedschaftsbeginn_datum", "2026-03-01"}},
         {{QStringLiteral("Beginn"), QStringLiteral("Anderes Datum (01.03.2026)")}}},
        {"custom start without date",
         5,
         {{"mitgliedschaftsbeginn_option", "anderes_datum"}},
         {{QStringLiteral("Beginn"), QStringLiteral("Anderes Datum")}}},
        {"nothing saved", 2, ReviewJson::object(), {}},
        {"statutes read",
         6,
         ReviewJson::object(),
         {{QStringLiteral("Gelesen am:"), QStringLiteral("03.08.2025 14:05:00")}}},
        {"privacy not read",
         7,
         ReviewJson::object(),
         {{QStringLiteral("Gelesen am:"), QStringLiteral("—")}}},
        {"no such stage", 9, {{"vorname", "Lena"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entries(c.stufe, c.data, QStringLiteral("A12345"), stufen), c.expected);
    }
}

TEST_F(WizardStufePreviewTest, CodesOutsideTheirTablesShowAsStored)
{
    // The label functions take the catalogue as an argument, so they can be called here without
    // building a preview.
    const AppLocalizations &texts = *catalogue.texts();
    EXPECT_EQ(WizardReviewLabels::geschlecht(QStringLiteral("maennlich"), texts),
              QStringLiteral("Männlich"));
    EXPECT_EQ(WizardReviewLabels::geschlecht(QStringLiteral("keine_angabe"), texts),
              QStringLiteral("keine_angabe"));
    EXPECT_EQ(WizardReviewLabels::aufenthaltsstatus(QStringLiteral("deutsch"), texts),
              texts.wizardStufe1dAufenthaltGerman());
    EXPECT_EQ(WizardReviewLabels::aufenthaltsstatus(QStringLiteral("aufenthaltserlaubnis"), texts),
              QStringLiteral("Aufenthaltserlaubnis (befristet)"));
    // An empty code gives an empty label, not a fallback text.
    EXPECT_EQ(WizardReviewLabels::aufenthaltsstatus(QString(), texts), QString());
    EXPECT_EQ(WizardReviewLabels::zahlungsmethode(QStringLiteral("bar"), texts),
              QStringLiteral("bar"));
    EXPECT_EQ(WizardReviewLabels::stufeTitle(1, texts), QStringLiteral("Identität"));
    EXPECT_EQ(WizardReviewLabels::stufeTitle(7, texts), QStringLiteral("Datenschutzerklärung"));
    // A stage number without a title of its own falls back to a numbered one.
    EXPECT_EQ(WizardReviewLabels::stufeTitle(11, texts), QStringLiteral("Stufe 11"));
    EXPECT_EQ(WizardStufePreview::fmtBirthdate(QString()), QString());
    // With nothing left after the first letter there is no derived address. This is the result
    // behind the fallback to the saved address in the stage one test.
    EXPECT_EQ(WizardStufePreview::derivedEmail(QStringLiteral("A")), std::nullopt);
}
