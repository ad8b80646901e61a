// The generator's tables as the compiler builds them, from the small catalogue next to this
// file: every fixed text comes back whole, without a unit of its neighbours, whatever it holds.
// French has no complete file (its settled texts replace English's), Russian no file at all.
#include "l10n/app_localizations.h"

#include <gtest/gtest.h>

namespace {

struct FixedTextCase
{
    const char16_t *language;
    QString (AppLocalizations::*getter)() const;
    const char16_t *expected; // nullptr: the empty text, a null QString
};

TEST(L10nGeneratedTables, EveryFixedTextIsReadWhole)
{
    const FixedTextCase cases[] = {
        {u"de", &AppLocalizations::greeting, u"Hallo"},
        {u"de", &AppLocalizations::nothing, nullptr},
        {u"de", &AppLocalizations::wave, u"Hallo \U0001F44B"},
        {u"de", &AppLocalizations::quoted, u"Sag \"Ja\" \\ Nein\nZeile zwei?"},
        {u"de", &AppLocalizations::farewell, u"Tsch\u00fcss"},
        {u"en", &AppLocalizations::greeting, u"Hello"},
        {u"en", &AppLocalizations::nothing, nullptr},
        {u"en", &AppLocalizations::wave, u"Hi \U0001F44B"},
        {u"en", &AppLocalizations::quoted, u"Say \"Yes\" \\ No\nLine two?"},
        {u"en", &AppLocalizations::farewell, u"Bye"},
        {u"fr", &AppLocalizations::greeting, u"Hello"},
        {u"fr", &AppLocalizations::nothing, u"Rien"},
        {u"fr", &AppLocalizations::wave, u"Salut \U0001F44B"},
        {u"fr", &AppLocalizations::quoted, u"Say \"Yes\" \\ No\nLine two?"},
        {u"fr", &AppLocalizations::farewell, u"Bye"},
        {u"ru", &AppLocalizations::nothing, nullptr},
        {u"ru", &AppLocalizations::wave, u"Hi \U0001F44B"},
        {u"ru", &AppLocalizations::farewell, u"Bye"},
    };
    for (const FixedTextCase &c : cases) {
        const auto table = lookupAppLocalizations(QStringView(c.language));
        const QString text = (table.get()->*c.getter)();
        const std::string where =
            QStringView(c.language).toString().toStdString() + ": " + text.toStdString();
        if (c.expected)
            EXPECT_EQ(text, QStringView(c.expected)) << where;
        else
            EXPECT_TRUE(text.isNull()) << where;
    }
}

TEST(L10nGeneratedTables, ALanguageShowingEnglishHasItsOwnSettledOperations)
{
    const auto french = lookupAppLocalizations(u"fr");
    EXPECT_EQ(french->localeName(), QLatin1String("fr"));
    EXPECT_EQ(french->stepLabel(2, QStringLiteral("Adresse")),
              QStringLiteral("\u00c9tape 2 \u00b7 Adresse"));
    EXPECT_EQ(french->daysLeft(1), QStringLiteral("1 day left"));
    EXPECT_EQ(lookupAppLocalizations(u"de")->daysLeft(3), QStringLiteral("Noch 3 Tage"));
}

} // namespace
