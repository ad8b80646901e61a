#include "plugins/linux_launcher.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

// Stand-ins for the freedesktop tools: xdg-mime answers a handler only for the schemes listed
// in a file; xdg-open writes each argument it got on a line of its own.
class LinuxLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        xdgOpen = dir.filePath("xdg-open");
        xdgMime = dir.filePath("xdg-mime");
        handled = dir.filePath("handled");
        opened = dir.filePath("opened");
        writeScript(xdgOpen, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" "
                                            ">> '%1'; done\n")
                                 .arg(opened));
        writeScript(xdgMime, QStringLiteral(
                                 "#!/bin/sh\n[ \"$1\" = query ] && [ \"$2\" = default ] || exit 1\n"
                                 "scheme=${3#x-scheme-handler/}\n"
                                 "grep -qx \"$scheme\" '%1' 2>/dev/null && echo handler.desktop\n"
                                 "exit 0\n")
                                 .arg(handled));
    }

    static void writeScript(const QString &path, const QString &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void handle(const QStringList &schemes)
    {
        QFile file(handled);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((schemes.join('\n') + '\n').toUtf8());
    }

    QStringList openedArguments() const
    {
        QFile file(opened);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    QString xdgOpen, xdgMime, handled, opened;
};

TEST_F(LinuxLauncherTest, AsksTheDesktopWhetherASchemeHasAHandler)
{
    LinuxLauncher launcher(xdgOpen, xdgMime);
    handle({QStringLiteral("tel")});
    EXPECT_TRUE(runTask(launcher.canLaunch(QUrl("tel:+493023125640"))));
    EXPECT_FALSE(runTask(launcher.canLaunch(QUrl("sms:+493023125640?body=x"))));
    // Web pages and files need no scheme handler of their own.
    EXPECT_TRUE(runTask(launcher.canLaunch(QUrl("https://kalvoro-ev.de/"))));
    EXPECT_FALSE(runTask(launcher.canLaunch(QUrl())));

    // Without the tools nothing can be opened.
    LinuxLauncher missing(dir.filePath("no-such-xdg-open"), dir.filePath("no-such-xdg-mime"));
    EXPECT_FALSE(runTask(missing.canLaunch(QUrl("https://kalvoro-ev.de/"))));
    EXPECT_FALSE(runTask(missing.launch(QUrl("https://kalvoro-ev.de/"))));
}

TEST_F(LinuxLauncherTest, TheLinkGoesOverAsOneArgumentWithoutAShell)
{
    LinuxLauncher launcher(xdgOpen, xdgMime);
    const QUrl link = QUrl::fromEncoded(
        "sms:+493023125640?body=a+b%3B%20rm%20-rf%20~%60id%60%24(id)'%22", QUrl::StrictMode);
    ASSERT_TRUE(link.isValid());
    EXPECT_TRUE(runTask(launcher.launch(link)));
    ASSERT_TRUE(waitUntil([&] { return !openedArguments().isEmpty(); }, 5s));
    spinFor(100ms);
    EXPECT_EQ(openedArguments(), QStringList{link.toString(QUrl::FullyEncoded)});
}

TEST_F(LinuxLauncherTest, RefusesLinksThatCouldReadAsOptions)
{
    LinuxLauncher launcher(xdgOpen, xdgMime);
    EXPECT_FALSE(LinuxLauncher::isLaunchable(QUrl("--help")));
    EXPECT_FALSE(LinuxLauncher::isLaunchable(QUrl("relative/path")));
    EXPECT_TRUE(LinuxLauncher::isLaunchable(QUrl("tel:+491")));
    EXPECT_FALSE(runTask(launcher.launch(QUrl("-x"))));
    spinFor(100ms);
    EXPECT_TRUE(openedArguments().isEmpty());
}

TEST_F(LinuxLauncherTest, TheOpenersExitStatusDecidesAndAStillRunningOneIsLeftRunning)
{
    const QString pidFile = dir.filePath("pid");
    const struct
    {
        const char *name;
        QString body;
        bool launched;
        bool stillRunning;
    } cases[] = {
        {"opened", QStringLiteral("exit 0"), true, false},
        // xdg-open: 3 no tool for the link, 4 the tool failed.
        {"no program", QStringLiteral("exit 3"), false, false},
        {"program failed", QStringLiteral("exit 4"), false, false},
        {"killed", QStringLiteral("kill -9 $$"), false, false},
        // On a desktop where xdg-open waits for the program it started.
        {"still running", QStringLiteral("echo $$ > '%1'; exec sleep 30").arg(pidFile), true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(pidFile);
        writeScript(xdgOpen, QStringLiteral("#!/bin/sh\n") + c.body + QLatin1Char('\n'));
        LinuxLauncher launcher(xdgOpen, xdgMime, 500ms);
        EXPECT_EQ(runTask(launcher.launch(QUrl("https://kalvoro-ev.de/satzung.pdf")), 5s),
                  c.launched);
        if (!c.stillRunning)
            continue;
        // Left running past the limit, in a session of its own, not ended with the launcher.
        QFile file(pidFile);
        ASSERT_TRUE(waitUntil([&] { return file.exists() && file.size() > 0; }, 2s));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(file.readAll().trimmed().toLongLong());
        ASSERT_GT(pid, 0);
        spinFor(200ms);
        EXPECT_EQ(::kill(pid, 0), 0) << "still running";
        EXPECT_NE(::getsid(pid), ::getsid(0));
        // Ended here by its id, as the test started it.
        ::kill(pid, SIGTERM);
        EXPECT_TRUE(waitUntil([&] { return ::kill(pid, 0) != 0; }, 2s));
    }
}
