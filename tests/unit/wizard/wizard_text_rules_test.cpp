/*
 * Pins the text rules of the wizard's fields with tables of inputs and the error each must give. A
 * rule takes a text and returns a WizardTextError, where none means accepted; expectTextRule runs
 * one rule over its table. Empty text gives required from every rule tested here except
 * optionalName. The tables sit close to the limits, with the last accepted text next to the first
 * refused one.
 */
#include "services/wizard/wizard_text_rules.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using TextRule = std::function<WizardTextError(QStringView)>;

// One row of a table; the text is UTF-8 and becomes a QString only when the rule is called.
struct TextRuleCase
{
    const char *text;
    WizardTextError expected;
};

void expectTextRule(const TextRule &rule, std::initializer_list<TextRuleCase> cases)
{
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the trace names the input that
    // failed. The temporary QString lives until the call returns, so the view the rule gets stays
    // valid.
    for (const TextRuleCase &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rule(QString::fromUtf8(c.text)), c.expected);
    }
}

constexpr auto ok = WizardTextError::none;
constexpr auto required = WizardTextError::required;
constexpr auto tooShort = WizardTextError::tooShort;
constexpr auto letters = WizardTextError::onlyLetters;

} // namespace

TEST(WizardTextRulesTest, NamesTakeLettersOfEveryAlphabetAndTheirMarks)
{
    // Outer spaces do not count: "  A  " has five characters but only one after trimming, which is
    // below the minimum of two. Hyphen, apostrophe, full stop and inner spaces, the no-break space
    // included, are accepted; comma, slash, underscore and digits are not.
    expectTextRule(&WizardTextRules::name, {{"", required},
                                            {"   ", required},
                                            {"A", tooShort},
                                            {"  A  ", tooShort},
                                            {"Öz", ok},
                                            {"  Ab-Cd ", ok},
                                            {"Hans-Peter", ok},
                                            {"Maria Anna", ok},
                                            {"O'Brien", ok},
                                            {"St. John", ok},
                                            {"Łukasz", ok},
                                            {"Ирина", ok},
                                            {"محمد", ok},
                                            {"王小明", ok},
                                            {"Anna\u00a0Maria", ok},
                                            {"Anna2", letters},
                                            {"Anna, Maria", letters},
                                            {"Anna/Maria", letters},
                                            {"Anna_", letters}});
    // Blank text is accepted here, but once something is entered the limits of name apply: "B" is
    // too short and the digit in "Müller1" is refused.
    expectTextRule(&WizardTextRules::optionalName,
                   {{"", ok}, {"  ", ok}, {"B", tooShort}, {"Müller", ok}, {"Müller1", letters}});
}

TEST(WizardTextRulesTest, EveryLetterRuleTakesLettersWithCombiningMarks)
{
    // Written with the marks as characters of their own, as some keyboards and input methods
    // send them: "José" as "Jose" and a combining acute accent, Hindi and Thai with their
    // vowel signs.
    const char *const withMarks[] = {
        "Jose\u0301", "Jose\u0301 Mari\u0301a", "नेहा", "प्रिया शर्मा", "สมชาย", "ศักดิ์ชัย"};
    const struct
    {
        const char *name;
        TextRule rule;
        // What the rule reports for characters it does not take; street has an error of its own,
        // the others share onlyLetters.
        WizardTextError mismatch;
    } rules[] = {
        {"name", &WizardTextRules::name, letters},
        {"optional name", &WizardTextRules::optionalName, letters},
        {"place", &WizardTextRules::place, letters},
        {"word", &WizardTextRules::word, letters},
        {"street", &WizardTextRules::street, WizardTextError::invalidStreet},
        {"city", &WizardTextRules::city, letters},
    };
    for (const auto &r : rules) {
        SCOPED_TRACE(r.name);
        for (const char *text : withMarks) {
            SCOPED_TRACE(text);
            EXPECT_EQ(r.rule(QString::fromUtf8(text)), ok);
        }
        // A mark carries a letter; alone or on a digit it is no letter.
        EXPECT_EQ(r.rule(QString::fromUtf8("\u0301Ab")), r.mismatch);
        // Here the mark follows a hyphen, above it opens the text. Both texts hold two letters, so
        // the pattern is what fails and not the length.
        EXPECT_EQ(r.rule(QString::fromUtf8("Ab -\u0301")), r.mismatch);
        // A letter and its accent are one character, as the composed "é" is.
        EXPECT_EQ(r.rule(QString::fromUtf8("e\u0301")), tooShort);
        // The pair above is two code points and this is one, yet both count as a single character
        // and miss the minimum of two. A rule that counted code points would accept the first.
        EXPECT_EQ(r.rule(QString::fromUtf8("\u00e9")), tooShort);
    }
}

TEST(WizardTextRulesTest, PlacesAndWordsAllowTheirExtraMarks)
{
    // Unlike name, place takes a comma and a slash; brackets and digits are still refused.
    expectTextRule(&WizardTextRules::place, {{"", required},
                                             {"X", tooShort},
                                             {"Frankfurt am Main", ok},
                                             {"Halle/Saale", ok},
                                             {"Berlin, Mitte", ok},
                                             {"Berlin (Mitte)", letters},
                                             {"Berlin 10", letters}});
    // Word takes commas and brackets, as in a list of languages. "de" just reaches the minimum of
    // two.
    expectTextRule(&WizardTextRules::word, {{"", required},
                                            {"d", tooShort},
                                            {"deutsch, rumänisch", ok},
                                            {"kurdisch (Sorani)", ok},
                                            {"de", ok},
                                            {"d3", letters},
                                            {"deutsch!", letters}});
}

TEST(WizardTextRulesTest, PhoneNumbersTakeFiveToTwentyPhoneCharacters)
{
    // Spaces, brackets and signs count towards the length. "+491" has 4 characters and fails,
    // "+4912" has 5 and passes; "+49 151 " is 8, so twelve more digits make 20 and pass, thirteen
    // make 21 and fail.
    expectTextRule(&WizardTextRules::phone,
                   {{"", required},
                    {"  ", required},
                    {"+491", WizardTextError::invalidPhone},
                    {"+4912", ok},
                    {"+49 151 2345 678", ok},
                    {"(030) 123-45/6", ok},
                    {"+49 151 234567890123", ok},
                    {"+49 151 2345678901234", WizardTextError::invalidPhone},
                    {"+49 151 abc", WizardTextError::invalidPhone},
                    // Without Unicode properties: other digits and spaces do not count.
                    {"+49\u00a0151 234", WizardTextError::invalidPhone},
                    {"١٢٣٤٥٦", WizardTextError::invalidPhone}});
    // The bare prefix "+49" counts as nothing entered and gives required, not invalidPhone. "+4 1"
    // is just as short but is not that prefix, so it is judged as a number and fails.
    expectTextRule(&WizardTextRules::mobile, {{"+49 ", required},
                                              {"+49", required},
                                              {"", required},
                                              {"+4915", ok},
                                              {"+4 1", WizardTextError::invalidPhone}});
    // Judges a single character by the same set as the phone rule; 0x0661 is an Arabic-Indic
    // digit, which Unicode calls a digit but the rule does not.
    EXPECT_TRUE(WizardTextRules::isPhoneCharacter(QLatin1Char('7')));
    EXPECT_TRUE(WizardTextRules::isPhoneCharacter(QLatin1Char('(')));
    EXPECT_FALSE(WizardTextRules::isPhoneCharacter(QLatin1Char('a')));
    EXPECT_FALSE(WizardTextRules::isPhoneCharacter(QChar(0x0661)));
}

TEST(WizardTextRulesTest, AddressFieldsFollowTheirOwnPatterns)
{
    const auto house = WizardTextError::invalidHausnummer;
    // A number with at most one letter directly after it, optionally followed by a slash or hyphen
    // and a second part. "12a/3b" is 12a and 3b; "12/" lacks the second part and "12ab" has a
    // letter too many. Spaces are trimmed outside, as in " 7 ", but refused inside, as in "12 a".
    expectTextRule(&WizardTextRules::hausnummer, {{"", required},
                                                  {"12", ok},
                                                  {"12a", ok},
                                                  {"12/3", ok},
                                                  {"12-14", ok},
                                                  {"12a/3b", ok},
                                                  {" 7 ", ok},
                                                  {"a12", house},
                                                  {"12 a", house},
                                                  {"12ab", house},
                                                  {"12/", house}});
    const auto plz = WizardTextError::invalidPlz;
    // Four to ten digits and nothing else: "101" has three and "12345678901" eleven, so both fall
    // just outside.
    expectTextRule(&WizardTextRules::plz, {{"", required},
                                           {"1011", ok},
                                           {"10115", ok},
                                           {"1234567890", ok},
                                           {"101", plz},
                                           {"12345678901", plz},
                                           {"1011a", plz}});
    const auto street = WizardTextError::invalidStreet;
    // Digits, full stops, hyphens and slashes are allowed here, while comma and brackets give
    // invalidStreet. A single letter still reports tooShort.
    expectTextRule(&WizardTextRules::street, {{"", required},
                                              {"S", tooShort},
                                              {"Str. des 17. Juni", ok},
                                              {"Karl-Marx-Allee", ok},
                                              {"Am Anger 3/4", ok},
                                              {"Hauptstraße, Hof", street},
                                              {"Hauptstraße (Hof)", street}});
    // City takes the brackets that place refuses, and the comma as well, but no digits.
    expectTextRule(&WizardTextRules::city, {{"", required},
                                            {"B", tooShort},
                                            {"Frankfurt (Oder)", ok},
                                            {"Halle, Saale", ok},
                                            {"Deutschland", ok},
                                            {"Berlin 10", letters}});
}
