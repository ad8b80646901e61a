#include "plugins/linux_launcher.h"
#include "support/run_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
