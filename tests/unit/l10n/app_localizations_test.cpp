#include "l10n/app_localizations.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

namespace {

QString appLocalizationsClassOf(const AppLocalizations &table)
{
    // The mangled name ends with the class name ("18AppLocalizationsDe").
    const QString mangled = QString::fromLatin1(typeid(table).name());
    return mangled.mid(mangled.indexOf(QLatin1String("AppLocalizations")));
}

struct LookupCase
{
    const char *locale;
    const char *localeName;
    const char *className;
};

class AppLocalizationsLookupTest : public ::testing::TestWithParam<LookupCase>
{
};

TEST_P(AppLocalizationsLookupTest, ChoosesTheTableByLanguageAlone)
{
    const LookupCase &c = GetParam();
    const QString locale = QString::fromLatin1(c.locale);
    EXPECT_TRUE(AppLocalizations::isSupported(locale));
    const auto table = lookupAppLocalizations(locale);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->localeName(), QLatin1String(c.localeName));
    EXPECT_EQ(appLocalizationsClassOf(*table), QLatin1String(c.className));
}

INSTANTIATE_TEST_SUITE_P(Locales, AppLocalizationsLookupTest,
                         ::testing::Values(LookupCase{"de", "de", "AppLocalizationsDe"},
                                           LookupCase{"de_AT", "de", "AppLocalizationsDe"},
                                           LookupCase{"de-AT", "de", "AppLocalizationsDe"},
                                           // Serbian is Cyrillic whatever script the locale names.
                                           LookupCase{"sr_Latn", "sr", "AppLocalizationsSr"},
                                           LookupCase{"sr-Latn-RS", "sr", "AppLocalizationsSr"},
                                           // The deprecated code of Moldavian is read as Romanian.
                                           LookupCase{"mo", "ro", "AppLocalizationsRo"},
                                           LookupCase{"mo_MD", "ro", "AppLocalizationsRo"},
                                           LookupCase{"nb", "nb", "AppLocalizationsNb"},
                                           LookupCase{"uk", "uk", "AppLocalizationsUk"}));

struct UnsupportedCase
{
    const char *locale;
    const char *named; // how the error names the locale
};

class AppLocalizationsUnsupportedTest : public ::testing::TestWithParam<UnsupportedCase>
{
};

TEST_P(AppLocalizationsUnsupportedTest, IsRefusedAndTheLookupThrows)
{
    const UnsupportedCase &c = GetParam();
    const QString locale = QString::fromLatin1(c.locale);
    EXPECT_FALSE(AppLocalizations::isSupported(locale));
    try {
        lookupAppLocalizations(locale);
        FAIL() << "no error for " << c.locale;
    } catch (const std::invalid_argument &error) {
        const std::string expected =
            std::string("AppLocalizations.delegate failed to load unsupported locale \"") + c.named
            + "\". ";
        const std::string message = error.what();
        EXPECT_EQ(message.substr(0, expected.size()), expected);
        // The second sentence asks for a report.
        EXPECT_NE(message.find("report"), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, AppLocalizationsUnsupportedTest,
                         ::testing::Values(UnsupportedCase{"iw", "he"}, UnsupportedCase{"in", "id"},
                                           UnsupportedCase{"iw-IL", "he_IL"},
                                           // Norwegian without Bokmål is not "nb".
                                           UnsupportedCase{"no", "no"},
                                           // Codes are compared as given.
                                           UnsupportedCase{"DE", "DE"},
                                           UnsupportedCase{"zh_Hans", "zh_Hans"},
                                           UnsupportedCase{"", ""}));

TEST(AppLocalizationsTables, EveryLanguageHasItsClassInLookupOrder)
{
    const QStringList expected = {
        QStringLiteral("ar"), QStringLiteral("bg"), QStringLiteral("cs"), QStringLiteral("da"),
        QStringLiteral("de"), QStringLiteral("el"), QStringLiteral("en"), QStringLiteral("es"),
        QStringLiteral("et"), QStringLiteral("fi"), QStringLiteral("fr"), QStringLiteral("hr"),
        QStringLiteral("hu"), QStringLiteral("it"), QStringLiteral("lt"), QStringLiteral("lv"),
        QStringLiteral("nb"), QStringLiteral("nl"), QStringLiteral("pl"), QStringLiteral("pt"),
        QStringLiteral("ro"), QStringLiteral("ru"), QStringLiteral("sk"), QStringLiteral("sl"),
        QStringLiteral("sr"), QStringLiteral("sv"), QStringLiteral("tr"), QStringLiteral("uk")};
    ASSERT_EQ(AppLocalizations::supportedLanguageCodes(), expected);
    for (const QString &code : expected) {
        const auto table = lookupAppLocalizations(code);
        EXPECT_EQ(table->localeName(), code);
        EXPECT_EQ(appLocalizationsClassOf(*table),
                  QStringLiteral("AppLocalizations") + code.at(0).toUpper() + code.at(1));
    }
}

TEST(AppLocalizationsTables, EachLookupMakesANewEqualTable)
{
    const auto first = lookupAppLocalizations(u"de");
    const auto second = lookupAppLocalizations(u"de");
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->notifIncomingCall(), second->notifIncomingCall());
}

TEST(AppLocalizationsTables, NumbersAreAsciiDigitsInEveryLanguage)
{
    // Not even an Arabic default locale may turn them into native digits or group them.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    for (const QString &code : AppLocalizations::supportedLanguageCodes()) {
        const auto table = lookupAppLocalizations(code);
        const QString label = table->wizardStepLabel(1000, -12, QStringLiteral("T"));
        EXPECT_TRUE(label.contains(QLatin1String("1000"))) << label.toStdString();
        EXPECT_TRUE(label.contains(QLatin1String("-12"))) << label.toStdString();
        const QString counted = table->lastSeenDays(2025) + table->acceptedAtRegCount(3);
        for (const QChar c : label + counted)
            EXPECT_FALSE(c.isDigit() && c.unicode() > 0x7F) << code.toStdString();
    }
    QLocale::setDefault(previous);
}

// German and English texts that are easy to get wrong: emoji, quotes of every kind, line
// breaks, dashes, the euro sign, and where the parameters go.
TEST(AppLocalizationsTexts, GermanAndEnglishAreExact)
{
    const auto de = lookupAppLocalizations(u"de");
    const auto en = lookupAppLocalizations(u"en");
    struct Text
    {
        QString german;
        QString english;
        QString expectedGerman;
        QString expectedEnglish;
    };
    const Text texts[] = {
        {de->wizardIntroBubble1(), en->wizardIntroBubble1(),
         QStringLiteral("Hallo, Besucher! \U0001F44B Danke, dass du Teil unserer Familie werden "
                        "m\u00f6chtest."),
         QStringLiteral("Hi, visitor! \U0001F44B Thank you for wanting to join our family.")},
        {de->wizardDuplicateLoginBody(), en->wizardDuplicateLoginBody(),
         QStringLiteral("Mit deinem Namen und Geburtsdatum finden wir bereits ein aktives Konto. "
                        "Bitte nutze \u201eIch bin bereits Mitglied\" auf dem Startbildschirm, um "
                        "dich anzumelden. Wenn du keinen Zugang mehr hast, ruf uns an."),
         QStringLiteral("We already find an active account under your name and date of birth. "
                        "Please tap 'I'm already a member' on the welcome screen to log in. If "
                        "you can't access it any more, give us a call.")},
        {de->confirmLogoutMessage(), en->confirmLogoutMessage(),
         QStringLiteral("M\u00f6chten Sie sich von diesem Ger\u00e4t abmelden?\n\nSie m\u00fcssen "
                        "sich erneut anmelden um dieses Ger\u00e4t wieder zu verwenden."),
         QStringLiteral("Do you want to log out from this device?\n\nYou will need to log in "
                        "again to use this device.")},
        {de->trialWarningDescription(), en->trialWarningDescription(),
         QStringLiteral("Bitte vervollst\u00e4ndigen Sie Ihre Daten in \"Mein Profil\". Nach 30 "
                        "Tagen wird Ihr Konto automatisch gesperrt."),
         QStringLiteral("Please complete your data in \"My Profile\". After 30 days your account "
                        "will be automatically suspended.")},
        {de->wizardStufe3FeeExemptTitle(), en->wizardStufe3FeeExemptTitle(),
         QStringLiteral("Beitrag: 0 \u20ac / Monat \U0001F389"),
         QStringLiteral("Fee: \u20ac 0 / month \U0001F389")},
        {de->retroFeeCalculation(QStringLiteral("01.08.2025"), QStringLiteral("31.12.2025"),
                                 QStringLiteral("5"), QStringLiteral("125,00")),
         en->retroFeeCalculation(QStringLiteral("08/01/2025"), QStringLiteral("12/31/2025"),
                                 QStringLiteral("5"), QStringLiteral("125.00")),
         QStringLiteral("Zeitraum: 01.08.2025 \u2013 31.12.2025\nMonate: 5\nBeitrag: 5 \u00d7 "
                        "25,00 \u20ac = 125,00 \u20ac"),
         QStringLiteral(
             "Period: 08/01/2025 \u2013 12/31/2025\nMonths: 5\nFee: 5 \u00d7 \u20ac25.00 "
             "= \u20ac125.00")},
        {de->wizardStepLabel(3, 8, QStringLiteral("Adresse")),
         en->wizardStepLabel(3, 8, QStringLiteral("Address")),
         QStringLiteral("Schritt 3 von 8 \u00b7 Adresse"),
         QStringLiteral("Step 3 of 8 \u00b7 Address")},
        {de->tovikApprovalGreeting(QStringLiteral("Anna")),
         en->tovikApprovalGreeting(QStringLiteral("Anna")),
         QStringLiteral("Hallo, Anna! \U0001F44B"), QStringLiteral("Hi, Anna! \U0001F44B")},
        {de->haveProblemWeHelp(), en->haveProblemWeHelp(),
         QStringLiteral("Haben Sie ein Problem?\nWir k\u00fcmmern uns darum!"),
         QStringLiteral("Have a problem?\nWe'll take care of it!")},
    };
    for (const Text &text : texts) {
        EXPECT_EQ(text.german, text.expectedGerman);
        EXPECT_EQ(text.english, text.expectedEnglish);
    }
}

TEST(AppLocalizationsTexts, CountedTextsOfGermanAndEnglish)
{
    const auto de = lookupAppLocalizations(u"de");
    const auto en = lookupAppLocalizations(u"en");
    EXPECT_EQ(en->lastSeenDays(0), QStringLiteral("Last active 0 days ago"));
    EXPECT_EQ(en->lastSeenDays(1), QStringLiteral("Last active 1 day ago"));
    EXPECT_EQ(en->lastSeenDays(2), QStringLiteral("Last active 2 days ago"));
    EXPECT_EQ(de->lastSeenDays(1), QStringLiteral("Zuletzt aktiv vor 1 Tag"));
    EXPECT_EQ(de->lastSeenHours(23), QStringLiteral("Zuletzt aktiv vor 23 Stunden"));
    EXPECT_EQ(de->daysAgo(6), QStringLiteral("vor 6 Tagen"));
    EXPECT_EQ(en->daysAgo(1), QStringLiteral("1 day ago"));
    EXPECT_EQ(de->trialDaysRemaining(1), QStringLiteral("1 Tag"));
    EXPECT_EQ(de->trialDaysRemaining(21), QStringLiteral("21 Tage"));
    EXPECT_EQ(en->trialDaysRemaining(0), QStringLiteral("0 days"));
    EXPECT_EQ(de->trialWarningUrgentTitle(1),
              QStringLiteral("Achtung: Nur noch 1 Tag bis zur Kontosperrung!"));
    EXPECT_EQ(en->trialWarningUrgentTitle(5),
              QStringLiteral("Warning: Only 5 days until account suspension!"));
}

TEST(AppLocalizationsTexts, CountedTextsFollowTheirLanguagesPluralRules)
{
    struct Case
    {
        const char16_t *code;
        int days;
        const char16_t *expected;
    };
    const Case cases[] = {
        // Slovenian: one, two, few and other, repeating every hundred.
        {u"sl", 1, u"1 dan"},
        {u"sl", 2, u"2 dneva"},
        {u"sl", 3, u"3 dnevi"},
        {u"sl", 4, u"4 dnevi"},
        {u"sl", 5, u"5 dni"},
        {u"sl", 101, u"101 dan"},
        {u"sl", 102, u"102 dneva"},
        // Russian: the one form also serves 21 and shows the count.
        {u"ru", 21, u"21 день"},
        {u"ru", 22, u"22 дня"},
        {u"ru", 25, u"25 дней"},
        // French: 0 takes the one form, which shows the count.
        {u"fr", 0, u"0 jour"},
        {u"fr", 2, u"2 jours"},
        // Arabic: ASCII digits.
        {u"ar", 11, u"11 أيام"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(lookupAppLocalizations(QStringView(c.code))->trialDaysRemaining(c.days),
                  QStringView(c.expected))
            << QStringView(c.code).toString().toStdString() << " " << c.days;
    }
}

TEST(AppLocalizationsFallback, MonthAbbreviationsAreThoseOfTheLanguage)
{
    struct Months
    {
        const char16_t *code;
        const char16_t *january;
        const char16_t *february;
        const char16_t *december;
    };
    const Months months[] = {
        {u"de", u"Jan", u"Feb", u"Dez"},
        {u"en", u"Jan", u"Feb", u"Dec"},
        {u"ar", u"\u064a\u0646\u0627\u064a\u0631", u"\u0641\u0628\u0631\u0627\u064a\u0631",
         u"\u062f\u064a\u0633\u0645\u0628\u0631"},
        {u"cs", u"Led", u"Feb", u"Pro"},
        {u"fr", u"Jan", u"F\u00e9v", u"D\u00e9c"},
        {u"tr", u"Oca", u"\u015eub", u"Ara"},
        {u"uk", u"Sic", u"Lut", u"Gru"},
        {u"fi", u"Tam", u"Hel", u"Jou"},
    };
    for (const Months &m : months) {
        const auto table = lookupAppLocalizations(QStringView(m.code));
        EXPECT_EQ(table->monthJan(), QStringView(m.january));
        EXPECT_EQ(table->monthFeb(), QStringView(m.february));
        EXPECT_EQ(table->monthDec(), QStringView(m.december));
    }
}

} // namespace
