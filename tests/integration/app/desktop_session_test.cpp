// The window and the tray on a real X display: Xvfb, with trayer as the system tray or without
// any. The program under test is a stand-in for the host (tests/probe), because ending the
// process is part of what is checked.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <memory>

namespace desktop_session_test {

// A process of ours that is stopped by its own id when the test ends.
class OwnProcess
{
public:
    ~OwnProcess() { stop(); }
    QProcess process;
    void stop()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
};

class DesktopSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        xvfbPath = QStandardPaths::findExecutable("Xvfb");
        trayerPath = QStandardPaths::findExecutable("trayer");
        if (xvfbPath.isEmpty() || trayerPath.isEmpty())
            GTEST_SKIP() << "Xvfb and trayer are needed (scripts/setup installs them)";
        // Unix socket only, and a display number of the server's own choosing.
        xvfb.process.start(xvfbPath,
                           {"-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-displayfd", "1"});
        ASSERT_TRUE(xvfb.process.waitForStarted(5000));
        QByteArray number;
        while (!number.contains('\n') && xvfb.process.waitForReadyRead(10000))
            number += xvfb.process.readAllStandardOutput();
        ASSERT_TRUE(number.contains('\n')) << "Xvfb did not report its display";
        display = ":" + QString::fromLatin1(number.trimmed());
    }

    void startTray()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        trayer.process.setProcessEnvironment(env);
        trayer.process.start(trayerPath, {});
        ASSERT_TRUE(trayer.process.waitForStarted(5000));
    }

    // Runs the probe to its end and gives its output.
    QString runProbe(const QString &scenario)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        probe.process.setProcessEnvironment(env);
        probe.process.setProcessChannelMode(QProcess::MergedChannels);
        probe.process.start(KALVORO_DESKTOP_SESSION_PROBE, {scenario});
        EXPECT_TRUE(probe.process.waitForStarted(5000));
        EXPECT_TRUE(probe.process.waitForFinished(40000));
        return QString::fromUtf8(probe.process.readAll());
    }

    QString xvfbPath;
    QString trayerPath;
    QString display;
    // Declared so the probe goes first, then the tray, then the display.
    OwnProcess xvfb;
    OwnProcess trayer;
    OwnProcess probe;
};

TEST_F(DesktopSessionTest, WithATrayClosingHidesAndTheTrayBringsBackOrQuits)
{
    startTray();
    const QString out = runProbe("tray");
    SCOPED_TRACE(out.toStdString());
    EXPECT_EQ(probe.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.process.exitCode(), 0);
    const QStringList expected = {
        "probe: tray ready=1",
        "probe: window 1280x800 minimum 800x600 title=KALVORO e.V - Mitgliederportal",
        "[DesktopPlatformService] Minimized to tray",
        "probe: after close visible=0 minimized=0 paused=1", // the process lives on
        "probe: after open visible=1 minimized=0 paused=0",
        "probe: after minimize visible=1 minimized=1 paused=1",
        "probe: after minimize and open visible=1 minimized=0 paused=0",
        "probe: after close and click visible=1 minimized=0 paused=0",
        "probe: quit entry",
        "probe: event loop ended with 0", // the quit entry ended the program
    };
    qsizetype from = 0;
    for (const QString &line : expected) {
        const qsizetype at = out.indexOf(line, from);
        EXPECT_GE(at, 0) << "missing, or out of order: " << line.toStdString();
        if (at >= 0)
            from = at + line.size();
    }
    EXPECT_FALSE(out.contains("watchdog"));
}

TEST_F(DesktopSessionTest, WithoutATrayClosingQuits)
{
    const QString out = runProbe("no-tray");
    SCOPED_TRACE(out.toStdString());
    EXPECT_EQ(probe.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.process.exitCode(), 0);
    EXPECT_TRUE(out.contains("probe: tray ready=0"));
    EXPECT_TRUE(out.contains("Tray initialization failed: the desktop has no system tray"));
    EXPECT_TRUE(out.contains("probe: event loop ended with 0"));
    // It ended at the close, before the scenario looked again.
    EXPECT_FALSE(out.contains("after close"));
    EXPECT_FALSE(out.contains("watchdog"));
}

TEST_F(DesktopSessionTest, ScreenInformationReadsTheDisplay)
{
    const QString out = runProbe("screens");
    SCOPED_TRACE(out.toStdString());
    EXPECT_EQ(probe.process.exitCode(), 0);
    // The one screen of the display the test started, with its size; an X display's pixels are
    // device pixels, and a mode has a refresh rate.
    const QRegularExpression screen(
        QStringLiteral(R"(probe: screen 1920x1080 ratio=1 refresh=(\d+(\.\d+)?)\n)"));
    const QRegularExpressionMatch match = screen.match(out);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_GT(match.captured(1).toDouble(), 0);
    EXPECT_EQ(out.count(QStringLiteral("probe: screen ")), 1);
}

} // namespace desktop_session_test
