/*
 * Tests how a verification record is read from JSON and what the rules derive from it. A record
 * holds stages, personal data and document acceptances; the rules take the stages or a list of
 * statuses and tell which stages are open, how many are done and what a retroactive start costs.
 * Reading has three outcomes that the tests keep apart: a value, a refusal when success is not
 * true, and an exception when the payload has the wrong shape.
 */
#include "services/verification/verification_rules.h"
#include "services/verification/verification_service.h"
#include "services/verification/verifizierung_record.h"
#include "services/wizard/wizard_residence_codes.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// A refused read marks the test as failed but does not stop it: the caller gets an empty record,
// so the checks that follow may fail as well.
VerifizierungRecord readRecord(const char *text)
{
    const ServiceAnswer<VerifizierungRecord> answer = VerifizierungRecord::read(Json::parse(text));
    EXPECT_TRUE(answer.ok()) << text;
    return answer.ok() ? answer.value() : VerifizierungRecord{};
}

// Places the codes by position, the first one being stage 1. The list must not hold more codes
// than Statuses has places.
VerificationRules::Statuses statusesOf(std::initializer_list<const char *> codes)
{
    VerificationRules::Statuses statuses;
    size_t i = 0;
    for (const char *code : codes)
        statuses[i++] = QString::fromLatin1(code);
    return statuses;
}

} // namespace

TEST(VerifizierungRecordTest, ThePayloadComesAtTheTopOrUnderData)
{
    // The same payload in both layouts, so one set of checks has to hold for each.
    for (const char *text :
         {R"({"success":true,"stufen":[{"stufe":2,"status":"geprueft","notiz":"ok"}],
              "personal_data":{"vorname":"Erika"},"document_acceptances":{"satzung":"x"}})",
          R"({"success":true,"data":{"stufen":[{"stufe":2,"status":"geprueft","notiz":"ok"}],
              "personal_data":{"vorname":"Erika"},"document_acceptances":{"satzung":"x"}}})"}) {
        SCOPED_TRACE(text);
        const VerifizierungRecord record = readRecord(text);
        EXPECT_EQ(VerificationRules::statusFor(record.stufen, 2), QStringLiteral("geprueft"));
        EXPECT_EQ(VerificationRules::notizFor(record.stufen, 2), QStringLiteral("ok"));
        EXPECT_EQ(record.personalData.vorname, QStringLiteral("Erika"));
        EXPECT_EQ(record.documentAcceptances.presentCount(), 1);
    }
}

TEST(VerifizierungRecordTest, StagesMatchOnlyByJsonNumberAndTheFirstRecordWins)
{
    // Stage 2 is given as text and so matches no number; stage 3 has no status. Both read as open,
    // just like stage 1, which is absent. Stage 4 comes twice: the first record wins along with
    // its null note, and "zweiter" is not used to fill the gap. The entry for stage 9 does not
    // make the read fail.
    const VerifizierungRecord record = readRecord(R"({"success":true,"stufen":[
        {"stufe":"2","status":"geprueft"},
        {"stufe":3},
        {"stufe":4,"status":"ausgefuellt","notiz":null},
        {"stufe":4,"status":"geprueft","notiz":"zweiter"},
        {"stufe":5,"status":7},
        {"stufe":9,"status":"geprueft"}]})");
    EXPECT_EQ(VerificationRules::statusFor(record.stufen, 1), QStringLiteral("offen"));
    EXPECT_EQ(VerificationRules::statusFor(record.stufen, 2), QStringLiteral("offen"));
    EXPECT_EQ(VerificationRules::statusFor(record.stufen, 3), QStringLiteral("offen"));
    EXPECT_EQ(VerificationRules::statusFor(record.stufen, 4), QStringLiteral("ausgefuellt"));
    EXPECT_EQ(VerificationRules::notizFor(record.stufen, 4), std::nullopt);
    // A status that is no text is none of the four: shown as open, never editable.
    EXPECT_EQ(VerificationRules::statusFor(record.stufen, 5), QString());
    EXPECT_FALSE(VerificationRules::canEdit(QString()));
}

TEST(VerifizierungRecordTest, RefusalsAndAnswersOfTheWrongShape)
{
    // The number 1 is not the JSON value true, so this is a refusal, and its message is handed on.
    // A refusal without a message keeps that absence visible, which lets a caller put in a text of
    // its own.
    const ServiceAnswer<VerifizierungRecord> refused =
        VerifizierungRecord::read(Json::parse(R"({"success":1,"message":"Nein"})"));
    EXPECT_TRUE(refused.refused());
    EXPECT_EQ(refused.refusalMessage(), QStringLiteral("Nein"));
    const ServiceAnswer<VerifizierungRecord> silent =
        VerifizierungRecord::read(Json::parse(R"({"success":false})"));
    EXPECT_TRUE(silent.refused());
    EXPECT_EQ(silent.refusalMessage(), std::nullopt);
    // All of these say success, so none is a refusal; a value of the wrong type inside makes the
    // read throw. A postal code must be text: 51147 as a number is not converted.
    for (const char *text :
         {R"({"success":true,"personal_data":{"plz":51147}})",
          R"({"success":true,"personal_data":{"vorname":["E"]}})",
          R"({"success":true,"stufen":{"stufe":1}})", R"({"success":true,"stufen":[1]})",
          R"({"success":true,"personal_data":"x"})",
          R"({"success":true,"document_acceptances":[]})"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(VerifizierungRecord::read(Json::parse(text)), std::runtime_error);
    }
}

TEST(VerifizierungRecordTest, StoredValuesLoadOnlyAsTheFormsOfferThem)
{
    // Choices the forms do not offer, here "keine_angabe" and "bar", load as no value. The payment
    // day arrives as the text "15" and becomes the number 15. Dates are taken in ISO form, so
    // 2025-09-03 loads while 12.04.1985 does not.
    const VerifizierungRecord record = readRecord(R"({"success":true,"personal_data":{
        "vorname":null,"geschlecht":"keine_angabe","familienstand":"ledig",
        "finanzielle_situation":"alg1","zahlungsmethode":"bar","zahlungstag":"15",
        "mitgliedschaftsbeginn_option":"anderes_datum",
        "mitgliedschaftsbeginn_datum":"2025-09-03","geburtsdatum":"12.04.1985",
        "telefon_fix":null}})");
    const VerifizierungPersonalData &data = record.personalData;
    EXPECT_EQ(data.vorname, QString());
    EXPECT_EQ(data.geschlecht, std::nullopt);
    EXPECT_EQ(data.familienstand, QStringLiteral("ledig"));
    EXPECT_EQ(data.finanzielleSituation, QStringLiteral("alg1"));
    EXPECT_EQ(data.zahlungsmethode, std::nullopt);
    EXPECT_EQ(data.zahlungstag, 15);
    EXPECT_EQ(data.mitgliedschaftsbeginnDatum, QDate(2025, 9, 3));
    EXPECT_EQ(data.geburtsdatum, std::nullopt);
    // Unlike the first name, whose null becomes an empty text, a null landline stays without a
    // value, so that missing and empty can be told apart.
    EXPECT_EQ(data.telefonFix, std::nullopt);
}

TEST(VerifizierungRecordTest, StoredResidenceTextBecomesItsCode)
{
    // Matching ignores case and outer spaces and accepts spellings that lost their umlaut, such as
    // "eu burger". A text that is already a code maps to itself; an unknown or empty text gives no
    // code.
    const struct
    {
        const char *stored;
        std::optional<QString> code;
    } cases[] = {
        {"Aufenthaltserlaubnis befristet", QStringLiteral("aufenthaltserlaubnis")},
        {"Niederlassungserlaubnis unbefristet", QStringLiteral("niederlassungserlaubnis")},
        {"  NIEDERLASSUNGSERLAUBNIS ", QStringLiteral("niederlassungserlaubnis")},
        {"EU-Bürger", QStringLiteral("eu_eea_freizuegigkeit")},
        {"Freizugigkeit", QStringLiteral("eu_eea_freizuegigkeit")},
        {"eu burger", QStringLiteral("eu_eea_freizuegigkeit")},
        {"Asyl", QStringLiteral("asylberechtigt")},
        {"Flüchtling", QStringLiteral("fluechtling_gfk")},
        {"subsidiär", QStringLiteral("subsidiaerer_schutz")},
        {"Duldung", QStringLiteral("duldung")},
        {"deutsch", QStringLiteral("deutsch")},
        {"blaue_karte_eu", QStringLiteral("blaue_karte_eu")},
        {"Touristenvisum", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.stored);
        // The rows hold umlauts in UTF-8; read as Latin-1, "EU-Bürger" would turn into other
        // characters.
        EXPECT_EQ(WizardResidenceCodes::fromStoredText(QString::fromUtf8(row.stored)), row.code);
    }
}

TEST(VerifizierungRecordTest, AcceptancesCountPresentValuesWhileCardsNeedText)
{
    // Three measures of the same object: all 3 keys are counted, 2 values are present because an
    // empty text is still not null, and only the one with real text counts as accepted.
    const VerifizierungRecord record = readRecord(R"({"success":true,"document_acceptances":{
        "datenschutz":null,"satzung":"2025-08-03 10:15:00","widerrufsbelehrung":""}})");
    const DocumentAcceptances &acceptances = record.documentAcceptances;
    EXPECT_EQ(acceptances.keyCount, 3);
    EXPECT_EQ(acceptances.presentCount(), 2);
    EXPECT_FALSE(DocumentAcceptances::isAccepted(acceptances.datenschutz));
    EXPECT_TRUE(DocumentAcceptances::isAccepted(acceptances.satzung));
    EXPECT_FALSE(DocumentAcceptances::isAccepted(acceptances.widerrufsbelehrung));
    EXPECT_EQ(
        readRecord(R"({"success":true,"document_acceptances":{}})").documentAcceptances.keyCount,
        0);
}

TEST(VerificationRulesTest, UnlockingFollowsThePreviousStageAndTheSkippedPayment)
{
    // Stage 1 is open in every row; a later stage opens when the one before it is "geprueft" or
    // "ausgefuellt", and a rejected or unknown status blocks it. With the payment skipped, stage 4
    // is locked and left out of the count even if it has a status: four filled stages in
    // "benefits, stage 3 done" give 3 of 4, and stage 5 looks back to stage 3.
    const struct
    {
        const char *name;
        VerificationRules::Statuses statuses;
        bool skipped;
        std::array<bool, 5> unlocked;
        int count;
        int total;
    } cases[] = {
        {"nothing done",
         statusesOf({"offen", "offen", "offen", "offen", "offen"}),
         false,
         {true, false, false, false, false},
         0,
         5},
        {"two done",
         statusesOf({"geprueft", "ausgefuellt", "offen", "offen", "offen"}),
         false,
         {true, true, true, false, false},
         2,
         5},
        {"rejected blocks",
         statusesOf({"abgelehnt", "offen", "offen", "offen", "offen"}),
         false,
         {true, false, false, false, false},
         0,
         5},
        {"unknown blocks",
         statusesOf({"warten", "offen", "offen", "offen", "offen"}),
         false,
         {true, false, false, false, false},
         0,
         5},
        {"benefits, stage 3 done",
         statusesOf({"geprueft", "geprueft", "ausgefuellt", "geprueft", "offen"}),
         true,
         {true, true, true, false, true},
         3,
         4},
        {"benefits, stage 3 open",
         statusesOf({"geprueft", "geprueft", "offen", "offen", "offen"}),
         true,
         {true, true, true, false, false},
         2,
         4},
        {"all done",
         statusesOf({"geprueft", "geprueft", "geprueft", "geprueft", "ausgefuellt"}),
         false,
         {true, true, true, true, true},
         5,
         5},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        for (int n = 1; n <= 5; ++n)
            EXPECT_EQ(VerificationRules::isUnlocked(n, row.statuses, row.skipped),
                      row.unlocked[size_t(n - 1)])
                << "stage " << n;
        const VerificationRules::Progress progress =
            VerificationRules::progress(row.statuses, row.skipped);
        EXPECT_EQ(progress.count, row.count);
        EXPECT_EQ(progress.total, row.total);
    }
    EXPECT_EQ(VerificationRules::previousStage(5, true), 3);
    EXPECT_EQ(VerificationRules::previousStage(5, false), 4);
}

TEST(VerificationRulesTest, TheFourBenefitsSkipThePayment)
{
    for (const char *code : {"buergergeld", "sozialamt", "alg1", "krankengeld"})
        EXPECT_TRUE(VerificationRules::isStufe4Skipped(QString::fromLatin1(code))) << code;
    EXPECT_FALSE(VerificationRules::isStufe4Skipped(QStringLiteral("nein")));
    // With no situation chosen the payment stage stays in place.
    EXPECT_FALSE(VerificationRules::isStufe4Skipped(std::nullopt));
}

TEST(VerificationRulesTest, RetroactiveMonthsIgnoreTheDays)
{
    // Only year and month enter the difference: August 2025 to March 2026 is 12 + 3 - 8 = 7
    // months, at 25.00 each 175.00. So one day across a month's end counts as a full month, while
    // 1 to 31 March counts as none.
    const struct
    {
        QDate start;
        QDate end;
        int months;
        const char *fee;
    } cases[] = {
        {QDate(2025, 8, 1), QDate(2026, 3, 15), 7, "175.00"},
        {QDate(2025, 8, 31), QDate(2025, 9, 1), 1, "25.00"},
        {QDate(2026, 3, 1), QDate(2026, 3, 31), 0, "0.00"},
        {QDate(2025, 8, 1), QDate(2025, 12, 1), 4, "100.00"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.start.toString(Qt::ISODate).toStdString());
        const int months = VerificationRules::monthsBetween(row.start, row.end);
        EXPECT_EQ(months, row.months);
        EXPECT_EQ(VerificationRules::feeAmount(months), QString::fromLatin1(row.fee));
    }
}

TEST(VerificationServiceTest, ASaveCountsOnlyWithTrue)
{
    // Only the JSON value true is a success; the number 1 is refused. An empty message is treated
    // like a missing one, so that no blank text reaches the user.
    const struct
    {
        const char *answer;
        bool success;
        std::optional<QString> message;
    } cases[] = {
        {R"({"success":true})", true, std::nullopt},
        {R"({"success":1})", false, std::nullopt},
        {R"({"success":false,"message":"Abgelehnt"})", false, QStringLiteral("Abgelehnt")},
        {R"({"success":false,"message":""})", false, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.answer);
        const ServiceAnswer<void> answer = VerificationService::saveAnswer(Json::parse(row.answer));
        EXPECT_EQ(answer.ok(), row.success);
        EXPECT_EQ(answer.refused(), !row.success);
        EXPECT_EQ(answer.refusalMessage(), row.message);
    }
}
