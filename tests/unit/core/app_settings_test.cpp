/*
 * Checks the built-in settings and that development overrides from the environment count only
 * where the build allows them. The fixture tests change the environment and the process-wide
 * AppSettings, then restore both. A build without the option cannot be reproduced inside this
 * binary, so the last test starts a separate probe program and reads its console output.
 */
#include "services/core/app_settings.h"

#include "test_certificates.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class AppSettingsTest : public ::testing::Test
{
protected:
    // Runs even if an ASSERT ends a test early. The variables must be gone before reload(), or the
    // shared settings would be rebuilt with them and leak into the next test.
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
    // The display form may differ from the dialled number only by its spaces.
    QString digits = settings.phoneNumberDisplay();
    digits.remove(QLatin1Char(' '));
    EXPECT_EQ(digits, settings.phoneNumber());
    EXPECT_TRUE(settings.phoneNumberDisplay().startsWith(QStringLiteral("+49 30 23125 ")));
}

TEST_F(AppSettingsTest, ABuildWithoutOverridesIgnoresThemAndSaysSoOnce)
{
    qputenv("KALVORO_WEB_DOMAIN", "127.0.0.1:4443");
    qputenv("KALVORO_PINNED_CA", "/tmp/not-our-roots.pem");
    // Has the settings take up the variables just set. The checks that follow show that the
    // overrides do work here, so their absence further down can only come from the switch.
    AppSettings::reload();
    ASSERT_TRUE(AppSettings::overridesAllowed()) << "the tests' build has them";
    EXPECT_EQ(AppSettings::instance().webDomain(), QStringLiteral("127.0.0.1:4443"));
    EXPECT_TRUE(AppSettings::instance().activeOverrides().contains("KALVORO_PINNED_CA"));
    EXPECT_FALSE(AppSettings::instance().overridesLine().isEmpty());

    // Capturing has to start before the switch, because the switch itself prints the line.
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
    // One line break in total: several ignored names share a line instead of printing one each.
    EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    EXPECT_NE(console.find("[Settings] Development overrides are off in this build; ignored: "),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("KALVORO_PINNED_CA"), std::string::npos);
}

// The settings file as a build without the option compiles it (the probe): a pinned-roots file
// and a host in the environment change nothing, and one console line names what was ignored.
TEST(AppSettingsBuildTest, ABuildWithoutTheOptionIgnoresThePinnedRootsFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Roots that would let a stranger's server in, were they read.
    const QString ca = dir.filePath(QStringLiteral("stranger.pem"));
    QFile file(ca);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A real certificate, so that the file would be usable if it were read; a broken one could be
    // turned down for another reason and prove nothing.
    file.write(TestCertificates::makeAuthority("Stranger Root").caCertificatePem);
    // Closing writes out the buffered bytes before the probe could open the file.
    file.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KALVORO_PINNED_CA"), ca);
    environment.insert(QStringLiteral("KALVORO_API_HOST"), QStringLiteral("127.0.0.1:4443"));
    // The probe inherits the environment of the test run, so overrides set there are taken out and
    // only the two above remain.
    environment.remove(QStringLiteral("KALVORO_RELEASE_BASE"));
    environment.remove(QStringLiteral("KALVORO_SYSTEM_CA"));
    environment.remove(QStringLiteral("KALVORO_WEB_DOMAIN"));
    QProcess probe;
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(KALVORO_SETTINGS_PROBE), QStringList());
    // Waits up to 30 seconds; the exit code means something only after the process has finished.
    ASSERT_TRUE(probe.waitForFinished(30000));
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);

    const QStringList console = lines.filter(QStringLiteral("[Settings]"));
    ASSERT_EQ(console.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(console.first().startsWith(
        QStringLiteral("[Settings] Development overrides are off in this build; ignored: ")))
        << console.first().toStdString();
    EXPECT_TRUE(console.first().contains(QStringLiteral("KALVORO_PINNED_CA")));
    EXPECT_TRUE(console.first().contains(QStringLiteral("KALVORO_API_HOST")));
    EXPECT_TRUE(lines.contains(QStringLiteral("api_host api.kalvoro-ev.de")))
        << lines.join('\n').toStdString();
    // Compares the full list, so an added root, a lost one or a changed order fails.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^pinned_root "))),
              QStringList({QStringLiteral("pinned_root ISRG Root X1"),
                           QStringLiteral("pinned_root ISRG Root X2")}));
    // Matches a whole line: a name after "active " would mean that an override had taken hold.
    EXPECT_TRUE(lines.contains(QStringLiteral("active "))) << lines.join('\n').toStdString();
}

} // namespace
