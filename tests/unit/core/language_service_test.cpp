#include "app/mitglied_app.h"
#include "services/core/app_language.h"
#include "services/core/language_service.h"
#include "services/core/storage_keys.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QSvgRenderer>

#include <gtest/gtest.h>

class LanguageServiceTest : public ::testing::Test
{
protected:
    void SetUp() override { LanguageService::instance().resetForTests(); }
    void TearDown() override { LanguageService::instance().resetForTests(); }

    LanguageService &service = LanguageService::instance();
    FakeStorage storage;
};

TEST(AppLanguageTable, TwentyEightLanguagesInTheOrderOfTheChoiceWithTheirFlags)
{
    const auto &all = AppLanguage::all();
    QStringList codes;
    for (const auto &language : all)
        codes << language.code();
    EXPECT_EQ(codes.join(QLatin1Char(',')),
              QStringLiteral("ar,bg,cs,da,de,et,en,es,fr,hr,it,lv,lt,hu,nl,nb,pl,pt,ro,sk,sl,sr,"
                             "fi,sv,tr,el,ru,uk"));
    EXPECT_EQ(all[0].nativeName(), QStringLiteral("العربية"));
    EXPECT_EQ(all[4].nativeName(), QStringLiteral("Deutsch"));
    EXPECT_EQ(all[20].nativeName(), QStringLiteral("Slovenščina"));
    EXPECT_EQ(all[27].nativeName(), QStringLiteral("Українська"));
    for (const auto &language : all) {
        SCOPED_TRACE(language.code().toStdString());
        EXPECT_EQ(language.flagAsset(),
                  QStringLiteral(":/assets/flags/") + language.code() + QStringLiteral(".svg"));
        QSvgRenderer flag(language.flagAsset());
        EXPECT_TRUE(flag.isValid());
        EXPECT_EQ(flag.viewBox().size(), QSize(30, 20));
    }
}

TEST(AppLanguageTable, MatchesCodesWithoutRegardToCaseOnly)
{
    struct Case
    {
        const char *input;
        const char *found; // nullptr: not supported
    };
    const Case cases[] = {{"de", "de"},     {"EN", "en"},   {"uK", "uk"},
                          {"xx", nullptr},  {"", nullptr},  {"de ", nullptr},
                          {"deu", nullptr}, {"d", nullptr}, {"en_GB", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        const AppLanguage *language = AppLanguage::find(QString::fromLatin1(c.input));
        if (!c.found) {
            EXPECT_EQ(language, nullptr);
            continue;
        }
        ASSERT_NE(language, nullptr);
        EXPECT_EQ(language->code(), QString::fromLatin1(c.found));
    }
}

TEST_F(LanguageServiceTest, LoadTakesOnlyAStoredCodeOfTheTable)
{
    struct Case
    {
        std::optional<QString> stored;
        std::optional<QString> saved; // expected saved code; current is this or "de"
    };
    const Case cases[] = {
        {QStringLiteral("ro"), QStringLiteral("ro")}, {QStringLiteral("EN"), QStringLiteral("en")},
        {QStringLiteral("xx"), std::nullopt},         {QStringLiteral(""), std::nullopt},
        {QStringLiteral("de-DE"), std::nullopt},      {std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString());
        service.resetForTests();
        storage.preferences->values.clear();
        if (c.stored)
            storage.preferences->values.insert(PreferenceKeys::appLocale, *c.stored);
        runTask(service.load());
        EXPECT_EQ(service.savedCode(), c.saved);
        EXPECT_EQ(service.currentCode(), c.saved.value_or(QStringLiteral("de")));
    }
}

TEST_F(LanguageServiceTest, LoadReadsTheStoreOnlyOnce)
{
    storage.preferences->values.insert(PreferenceKeys::appLocale, QStringLiteral("fr"));
    runTask(service.load());
    storage.preferences->values.insert(PreferenceKeys::appLocale, QStringLiteral("it"));
    runTask(service.load());
    EXPECT_EQ(storage.preferences->reads, 1);
    EXPECT_EQ(service.currentCode(), QStringLiteral("fr"));
}

TEST_F(LanguageServiceTest, AnUnreadableStoreLeavesGermanWithoutAChoice)
{
    storage.preferences->failReads = true;
    QSignalSpy changes(&service, &LanguageService::localeChanged);
    runTask(service.load());
    EXPECT_EQ(service.currentCode(), QStringLiteral("de"));
    EXPECT_FALSE(service.savedCode().has_value());
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(LanguageServiceTest, SetLanguageStoresTheTableCodeInLowerCase)
{
    struct Case
    {
        const char *chosen;
        const char *stored;
    };
    // A code outside the table falls back to German; capitals are accepted but never stored.
    const Case cases[] = {{"ro", "ro"}, {"EN", "en"}, {"xx", "de"}, {"", "de"}, {"Sv", "sv"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chosen);
        runTask(service.setLanguage(QString::fromLatin1(c.chosen)));
        EXPECT_EQ(service.currentCode(), QString::fromLatin1(c.stored));
        EXPECT_EQ(service.savedCode(), std::optional<QString>(QString::fromLatin1(c.stored)));
        EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::appLocale).toString(),
                  QString::fromLatin1(c.stored));
    }
}

TEST_F(LanguageServiceTest, ListenersHearOnlyRealChanges)
{
    QSignalSpy changes(&service, &LanguageService::localeChanged);
    runTask(service.setLanguage(QStringLiteral("de")));
    EXPECT_TRUE(changes.isEmpty());
    runTask(service.setLanguage(QStringLiteral("EN")));
    runTask(service.setLanguage(QStringLiteral("en")));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.at(0).at(0).toString(), QStringLiteral("en"));
}

TEST_F(LanguageServiceTest, AFailedSaveKeepsTheLanguageForThisRun)
{
    storage.preferences->failWrites = true;
    runTask(service.setLanguage(QStringLiteral("pl")));
    EXPECT_EQ(service.currentCode(), QStringLiteral("pl"));
    EXPECT_EQ(service.savedCode(), std::optional<QString>(QStringLiteral("pl")));
    EXPECT_FALSE(storage.preferences->values.contains(PreferenceKeys::appLocale));
}

TEST_F(LanguageServiceTest, TheRootShowsTheLanguageChoiceUnlessASupportedCodeWasStored)
{
    struct Case
    {
        const char *stored;
        bool languageChosen;
        const char *current;
    };
    const Case cases[] = {{"ro", true, "ro"}, {"xx", false, "de"}, {"", false, "de"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        service.resetForTests();
        storage.preferences->values.insert(PreferenceKeys::appLocale,
                                           QString::fromLatin1(c.stored));
        runTask(service.load());
        MitgliedApp root;
        EXPECT_EQ(root.languageChosen(), c.languageChosen);
        EXPECT_EQ(service.currentCode(), QString::fromLatin1(c.current));
    }
}
