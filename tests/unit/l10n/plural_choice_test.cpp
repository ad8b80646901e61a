#include "l10n/plural_choice.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

struct PluralChoiceCase
{
    const char16_t *language;
    int count;
    unsigned givenForms;
    PluralChoice::Category expected;
};

constexpr unsigned kOneOther = PluralChoice::One | PluralChoice::Other;
constexpr unsigned kOneFewOther = PluralChoice::One | PluralChoice::Few | PluralChoice::Other;
constexpr unsigned kSlovenianForms =
    PluralChoice::One | PluralChoice::Two | PluralChoice::Few | PluralChoice::Other;

class PluralChoiceTest : public ::testing::TestWithParam<PluralChoiceCase>
{
};

TEST_P(PluralChoiceTest, ChoosesTheFormOfTheCount)
{
    const PluralChoiceCase &c = GetParam();
    EXPECT_EQ(PluralChoice::select(QStringView(c.language), c.count, c.givenForms), c.expected)
        << QStringView(c.language).toString().toStdString() << " " << c.count;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, PluralChoiceTest,
    ::testing::Values(
        // English: only exactly 1 is singular, 0 included in the plural.
        PluralChoiceCase{u"en", 0, kOneOther, PluralChoice::Other},
        PluralChoiceCase{u"en", 1, kOneOther, PluralChoice::One},
        PluralChoiceCase{u"en", 2, kOneOther, PluralChoice::Other},
        PluralChoiceCase{u"de", 21, kOneOther, PluralChoice::Other},
        // Slovenian: CLDR one/two/few repeat every hundred.
        PluralChoiceCase{u"sl", 1, kSlovenianForms, PluralChoice::One},
        PluralChoiceCase{u"sl", 2, kSlovenianForms, PluralChoice::Two},
        PluralChoiceCase{u"sl", 3, kSlovenianForms, PluralChoice::Few},
        PluralChoiceCase{u"sl", 4, kSlovenianForms, PluralChoice::Few},
        PluralChoiceCase{u"sl", 5, kSlovenianForms, PluralChoice::Other},
        PluralChoiceCase{u"sl", 101, kSlovenianForms, PluralChoice::One},
        PluralChoiceCase{u"sl", 102, kSlovenianForms, PluralChoice::Two},
        // Without a two form, CLDR's two falls to few.
        PluralChoiceCase{u"sl", 102, kOneFewOther, PluralChoice::Few},
        // Russian: one covers 21, few 22, and many (0, 5, 11, 25) shows other.
        PluralChoiceCase{u"ru", 21, kOneFewOther, PluralChoice::One},
        PluralChoiceCase{u"ru", 22, kOneFewOther, PluralChoice::Few},
        PluralChoiceCase{u"ru", 25, kOneFewOther, PluralChoice::Other},
        PluralChoiceCase{u"ru", 0, kOneFewOther, PluralChoice::Other},
        PluralChoiceCase{u"ru", 11, kOneFewOther, PluralChoice::Other},
        // French: 0 is singular.
        PluralChoiceCase{u"fr", 0, kOneOther, PluralChoice::One},
        PluralChoiceCase{u"fr", 2, kOneOther, PluralChoice::Other},
        // Arabic texts give one and other: every count but 1 shows other.
        PluralChoiceCase{u"ar", 0, kOneOther, PluralChoice::Other},
        PluralChoiceCase{u"ar", 2, kOneOther, PluralChoice::Other},
        PluralChoiceCase{u"ar", 3, kOneOther, PluralChoice::Other},
        PluralChoiceCase{u"ar", 11, kOneOther, PluralChoice::Other},
        // Exact 0 and 2 take a zero or two form whenever the text has one.
        PluralChoiceCase{u"de", 0, PluralChoice::Zero | kOneOther, PluralChoice::Zero},
        PluralChoiceCase{u"en", 2, PluralChoice::Two | kOneOther, PluralChoice::Two},
        // Latvian's CLDR zero (10, 11 ...) shows other when the text has no zero form.
        PluralChoiceCase{u"lv", 10, kOneOther, PluralChoice::Other},
        PluralChoiceCase{u"lv", 10, PluralChoice::Zero | kOneOther, PluralChoice::Zero}));

TEST(PluralChoiceCldr, EveryCatalogueLanguageHasRules)
{
    // 3 is "few" in Czech and Arabic, so a language without rules would show up as "other".
    EXPECT_EQ(PluralChoice::cldrCategory(u"cs", 3), PluralChoice::Few);
    EXPECT_EQ(PluralChoice::cldrCategory(u"ar", 3), PluralChoice::Few);
    for (const char16_t *language :
         {u"ar", u"bg", u"cs", u"da", u"de", u"el", u"en", u"es", u"et", u"fi",
          u"fr", u"hr", u"hu", u"it", u"lt", u"lv", u"nb", u"nl", u"pl", u"pt",
          u"ro", u"ru", u"sk", u"sl", u"sr", u"sv", u"tr", u"uk"}) {
        EXPECT_EQ(PluralChoice::cldrCategory(QStringView(language), 1), PluralChoice::One)
            << QStringView(language).toString().toStdString();
    }
}

} // namespace
