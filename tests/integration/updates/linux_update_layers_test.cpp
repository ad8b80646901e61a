#include "plugins/linux_installer_image.h"
#include "plugins/linux_process_runner.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The layers the update hand-over uses, on the real system.
TEST(LinuxUpdateLayers, TheProcessRunnerRunsAnArgumentVectorAndReportsTheExitCode)
{
    LinuxProcessRunner runner;
    EXPECT_EQ(runTask(runner.run(QStringLiteral("true"), {})), 0);
    EXPECT_EQ(
        runTask(runner.run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")})),
        3);

    // Arguments go to the program as they are: no shell sees them.
    QTemporaryDir dir;
    const QString marker = dir.path() + QStringLiteral("/marker");
    const QString tricky = QStringLiteral("x; touch ") + marker;
    EXPECT_EQ(runTask(runner.run(QStringLiteral("test"), {QStringLiteral("-n"), tricky})), 0);
    EXPECT_FALSE(QFile::exists(marker));

    // Fails at once, not when a time limit runs out.
    try {
        runTask(runner.run(QStringLiteral("kalvoro-no-such-program"), {}), std::chrono::seconds(5));
        ADD_FAILURE() << "a missing program must fail";
    } catch (const std::runtime_error &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(QStringLiteral("ProcessException")))
            << error.what();
    }
}

TEST(LinuxUpdateLayers, LinuxCannotInstallTheDiskImageAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QString image = dir.path() + QStringLiteral("/kalvoroev_mitglied_update.dmg");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("image");
    file.close();
    EXPECT_FALSE(runTask(LinuxInstallerImage().open(image)));
    EXPECT_TRUE(QFile::exists(image));
}
