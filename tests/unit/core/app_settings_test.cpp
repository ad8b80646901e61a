#include "services/core/app_settings.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

class AppSettingsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        AppSettings::setOverridesIgnoredForTests(false);
        qunsetenv("KALVORO_WEB_DOMAIN");
        qunsetenv("KALVORO_PINNED_CA");
        AppSettings::reload();
    }
};

TEST_F(AppSettingsTest, ThePhoneNumberIsOneSettingFromTheRangeKeptForFiction)
{
    const AppSettings &settings = AppSettings::instance();
    // Berlin 030 23125 000 to 999: numbers that no real line answers.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\+493023125[0-9]{3}$"))
                    .match(settings.phoneNumber())
                    .hasMatch())
        << settings.phoneNumber().toStdString();
    QString digits = settings.phoneNumberDisplay();
    digits.remove(QLatin1Char(' '));
    EXPECT_EQ(digits, settings.phoneNumber());
    EXPECT_TRUE(settings.phoneNumberDisplay().startsWith(QStringLiteral("+49 30 23125 ")));
}

TEST_F(AppSettingsTest, ABuildWithoutOverridesIgnoresThemAndSaysSoOnce)
{
    qputenv("KALVORO_WEB_DOMAIN", "127.0.0.1:4443");
    qputenv("KALVORO_PINNED_CA", "/tmp/not-our-roots.pem");
    AppSettings::reload();
    ASSERT_TRUE(AppSettings::overridesAllowed()) << "the tests' build has them";
    EXPECT_EQ(AppSettings::instance().webDomain(), QStringLiteral("127.0.0.1:4443"));
    EXPECT_TRUE(AppSettings::instance().activeOverrides().contains("KALVORO_PINNED_CA"));
    EXPECT_FALSE(AppSettings::instance().overridesLine().isEmpty());

    testing::internal::CaptureStdout();
    AppSettings::setOverridesIgnoredForTests(true);
    const std::string console = testing::internal::GetCapturedStdout();
    const AppSettings &settings = AppSettings::instance();
    EXPECT_FALSE(AppSettings::overridesAllowed());
    EXPECT_EQ(settings.apiHost(), QStringLiteral("api.kalvoro-ev.de"));
    EXPECT_EQ(settings.webDomain(), QStringLiteral("kalvoro-ev.de"));
    EXPECT_TRUE(settings.releaseBase().startsWith(QStringLiteral("https://releases.")));
    EXPECT_TRUE(settings.activeOverrides().isEmpty());
    EXPECT_TRUE(settings.overridesLine().isEmpty());
    EXPECT_TRUE(settings.extraSystemRoots().isEmpty());
    // The pinned roots stay the two built in, whatever the environment names.
    EXPECT_EQ(settings.pinnedRoots().size(), 2);
    EXPECT_TRUE(settings.ignoredOverrides().contains("KALVORO_PINNED_CA"));
    EXPECT_TRUE(settings.ignoredOverrides().contains("KALVORO_API_HOST"));
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("[Settings] Development overrides are off in this build; ignored: "),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("KALVORO_PINNED_CA"), std::string::npos);
}

} // namespace
