#include "app/mitglied_app.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/core/language_service.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The scope is the app's one catalogue place; every test leaves the language it found.
class LocalizationScopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const AppLocalizations *current = LocalizationScope::instance().current();
        m_previous = current ? current->localeName() : QString();
    }
    void TearDown() override
    {
        if (m_previous.isEmpty())
            LocalizationScope::instance().clear();
        else
            LocalizationScope::instance().install(m_previous);
    }

private:
    QString m_previous;
};

TEST_F(LocalizationScopeTest, WithoutATableThereIsNoCatalogue)
{
    QWidget page;
    LocalizationScope::instance().clear();
    EXPECT_EQ(AppLocalizations::of(&page), nullptr);
}

TEST_F(LocalizationScopeTest, InstallingSwapsTheTableAndAnnouncesIt)
{
    auto &scope = LocalizationScope::instance();
    scope.clear();
    QSignalSpy changed(&scope, &LocalizationScope::catalogueChanged);
    QWidget page;

    ASSERT_TRUE(scope.install(u"en"));
    const AppLocalizations *english = AppLocalizations::of(&page);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(english->localeName(), QLatin1String("en"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<const AppLocalizations *>(), english);

    // The current language again: nothing to retranslate.
    EXPECT_TRUE(scope.install(u"en"));
    EXPECT_EQ(changed.size(), 1);

    ASSERT_TRUE(scope.install(u"de_AT"));
    EXPECT_EQ(AppLocalizations::of(&page)->localeName(), QLatin1String("de"));
    EXPECT_EQ(changed.size(), 2);

    // A table taken before the switch keeps giving its own language.
    EXPECT_EQ(english->notifIncomingCall(), QLatin1String("Incoming call"));
    // Coming back gives the same table: pointers held by pages stay the current ones.
    ASSERT_TRUE(scope.install(u"en"));
    EXPECT_EQ(AppLocalizations::of(&page), english);
}

TEST_F(LocalizationScopeTest, ALanguageWithoutTableIsRefusedAndTheCurrentStays)
{
    auto &scope = LocalizationScope::instance();
    ASSERT_TRUE(scope.install(u"de"));
    const AppLocalizations *german = scope.current();
    QSignalSpy changed(&scope, &LocalizationScope::catalogueChanged);
    EXPECT_FALSE(scope.install(u"xx"));
    EXPECT_FALSE(scope.install(u"DE"));
    EXPECT_EQ(scope.current(), german);
    EXPECT_EQ(changed.size(), 0);
}

TEST_F(LocalizationScopeTest, TheRootInstallsTheCurrentLanguageAndFollowsItsChanges)
{
    LocalizationScope::instance().clear();
    MitgliedApp app;
    const AppLocalizations *catalogue = AppLocalizations::of(&app);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_EQ(catalogue->localeName(), LanguageService::instance().currentCode());

    Q_EMIT LanguageService::instance().localeChanged(QStringLiteral("ro"));
    EXPECT_EQ(AppLocalizations::of(&app)->localeName(), QLatin1String("ro"));
}

} // namespace
