/*
 * Checks the small rules that turn saved wizard answers into decisions: who is exempt from the
 * fee, which payment day counts, how many months are owed retroactively and which start date is
 * saved. Most tests run a table of cases through one static function; the exemption test also asks
 * WizardData, so that both give the same verdict.
 */
#include "services/core/app_settings.h"
#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_financial_situation.h"
#include "services/wizard/wizard_membership_start.h"
#include "services/wizard/wizard_payment_day.h"
#include "services/wizard/wizard_payment_method.h"

#include <gtest/gtest.h>

#include <optional>

using WizardCodesJson = nlohmann::ordered_json;

TEST(WizardCodes, TheFourBenefitsAloneExemptFromTheFee)
{
    struct Case
    {
        const char *code;
        bool exempt;
    };
    // Codes match exactly: "ALG1" fails on its case and "alg2" is not covered by "alg1".
    const Case cases[] = {{"buergergeld", true}, {"sozialamt", true}, {"alg1", true},
                          {"krankengeld", true}, {"nein", false},     {"ALG1", false},
                          {"", false},           {"alg2", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(WizardFinancialSituation::isFeeExempt(QString::fromLatin1(c.code)), c.exempt);
        WizardData data;
        // The doubled braces matter: a list holding one pair that starts with a string becomes a
        // JSON object with that key.
        data.answers = WizardCodesJson{{"finanzielle_situation", c.code}};
        EXPECT_EQ(data.isBeitragsfrei(), c.exempt) << "the driver asks the same list";
    }
    // Closes the list, since a fifth exempt code would pass all the cases above.
    EXPECT_EQ(WizardFinancialSituation::feeExemptCodes().size(), 4);
    EXPECT_FALSE(WizardPaymentMethod::isAvailable(QStringLiteral("sepa_lastschrift")));
    EXPECT_TRUE(WizardPaymentMethod::isAvailable(QStringLiteral("dauerauftrag")));
}

TEST(WizardCodes, ASavedPaymentDayIsAWholeNumberFromOneTo31)
{
    struct Case
    {
        const char *name;
        WizardCodesJson value;
        std::optional<int> day;
    };
    // The JSON type of each value is part of the case. Digits in a text are accepted, but 7.5 is
    // not cut down to 7 and true is not taken for 1. The range holds for texts too, so "40" gives
    // no day.
    const Case cases[] = {
        {"number", 7, 7},           {"text", "7", 7},
        {"last day", 31, 31},       {"other text", "sieben", {}},
        {"real number", 7.5, {}},   {"zero", 0, {}},
        {"past 31", 32, {}},        {"boolean", true, {}},
        {"text past 31", "40", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WizardPaymentDay::read(&c.value), c.day);
    }
    EXPECT_EQ(WizardPaymentDay::read(nullptr), std::nullopt);
}

TEST(WizardCodes, RetroactiveMonthsCountCalendarMonthsBothEndsIncluded)
{
    struct Case
    {
        QDate start;
        QDate end;
        int months;
        const char *amount;
    };
    // The results follow (year difference × 12) + month difference + 1. August 2025 to March 2026
    // is 12 − 5 + 1 = 8 months, at 25.00 each 200.00; December to January is 12 − 11 + 1 = 2. An
    // end one month before the start gives 0.
    const Case cases[] = {
        {QDate(2025, 8, 1), QDate(2026, 3, 10), 8, "200.00"},
        {QDate(2026, 3, 31), QDate(2026, 3, 1), 1, "25.00"}, // the days make no difference
        {QDate(2026, 3, 1), QDate(2026, 3, 31), 1, "25.00"},
        {QDate(2026, 4, 1), QDate(2026, 3, 31), 0, "0.00"},
        {QDate(2025, 8, 1), QDate(2025, 7, 20), 0, "0.00"}, // a clock behind the founding date
        {QDate(2025, 12, 15), QDate(2026, 1, 2), 2, "50.00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toString(Qt::ISODate).toStdString() + " "
                     + c.end.toString(Qt::ISODate).toStdString());
        const int months = WizardMembershipStart::monthsBetween(c.start, c.end);
        EXPECT_EQ(months, c.months);
        EXPECT_EQ(WizardMembershipStart::feeAmount(months), QString::fromLatin1(c.amount));
    }
}

TEST(WizardCodes, EachStartSavesItsDate)
{
    const QDate picked(2025, 9, 15);
    // An empty text is still a value: it would not compare equal to std::nullopt, which stands for
    // a date that has yet to be picked.
    EXPECT_EQ(WizardMembershipStart::savedDate(QStringLiteral("ab_verifizierung"), picked),
              QString());
    EXPECT_EQ(WizardMembershipStart::savedDate(QStringLiteral("gruendungsdatum"), picked),
              QStringLiteral("2025-08-01"));
    EXPECT_EQ(WizardMembershipStart::savedDate(QStringLiteral("anderes_datum"), picked),
              QStringLiteral("2025-09-15"));
    EXPECT_EQ(WizardMembershipStart::savedDate(QStringLiteral("anderes_datum"), std::nullopt),
              std::nullopt);
    // Ties the literal date expected for "gruendungsdatum" to the setting, so a changed setting
    // shows up here as well.
    EXPECT_EQ(AppSettings::foundingDate(), QDate(2025, 8, 1));
}
