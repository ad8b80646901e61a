// A saved file that is no PDF or image reaches the desktop's opener through the real Linux
// launcher: a stand-in xdg-open records each argument it gets on a line of its own.
#include "plugins/linux_launcher.h"
#include "services/platform/launcher.h"
#include "services/platform/platform_registry.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/tab_host_dialog.h"
#include "support/test_files.h"
#include "widgets/kit/file_viewing.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

class FileOpeningTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tools.isValid() && downloads.isValid());
        xdgOpen = tools.filePath(QStringLiteral("xdg-open"));
        opened = tools.filePath(QStringLiteral("opened"));
        QFile script(xdgOpen);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; "
                                    "done\nprintf -- '--\\n' >> '%1'\n")
                         .arg(opened)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        PlatformRegistry::instance().set<Launcher>(
            std::make_shared<LinuxLauncher>(xdgOpen, tools.filePath(QStringLiteral("xdg-mime"))));
        navigator = showNavigator(window, {800, 600}, new Page());
        context = new QWidget();
        dialog = new TabHostDialog(QStringLiteral("Profil"), context);
        navigator->showDialog(dialog, DialogOptions{true, DialogPlacement::FullScreen});
    }

    void TearDown() override
    {
        delete navigator;
        PlatformRegistry::instance().remove<Launcher>();
    }

    // Each call of xdg-open, as its list of arguments.
    QList<QStringList> calls() const
    {
        QFile file(opened);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QStringList> all;
        QStringList current;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line == QLatin1String("--")) {
                all << current;
                current.clear();
            } else if (!line.isEmpty()) {
                current << line;
            }
        }
        return all;
    }

    QString save(const QString &name, const QByteArray &bytes)
    {
        const QString path = downloads.filePath(name);
        EXPECT_TRUE(TestFiles::write(path, bytes));
        return path;
    }

    ScopedCatalogue catalogue;
    QTemporaryDir tools;
    QTemporaryDir downloads;
    QString xdgOpen;
    QString opened;
    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<QWidget> context;
    QPointer<TabHostDialog> dialog;
};

TEST_F(FileOpeningTest, PassiveDocumentsOpenAndEverythingElseIsOnlyShownInItsFolder)
{
    const struct
    {
        QString name;
        QByteArray bytes;
        bool opened;
    } cases[] = {
        {QStringLiteral("Antrag (1).docx"), TestFiles::officeArchive(), true},
        {QStringLiteral("README"), "Bitte lesen; $(id) `id`\n", true},
        {QStringLiteral("-rf.txt"), "Hallo\n", true},
        {QStringLiteral("rechnung.txt"), TestFiles::desktopEntry(), false},
        {QStringLiteral("rechnung.docx"), TestFiles::program(), false},
    };
    int expectedCalls = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name.toStdString());
        const QString path = save(row.name, row.bytes);
        runTask(FileViewing::open(context, path, row.name));
        ++expectedCalls;
        ASSERT_TRUE(waitUntil([&] { return calls().size() == expectedCalls; }, 5s));
        // One argument: the file's own path, or the folder that holds it.
        EXPECT_EQ(calls().last(), QStringList{row.opened ? path : downloads.path()});
        // No viewer page for these: the dialog stays on top.
        EXPECT_EQ(navigator->top(), dialog.data());
    }
}

TEST_F(FileOpeningTest, ALaunchThatCannotStartSaysSo)
{
    PlatformRegistry::instance().set<Launcher>(std::make_shared<LinuxLauncher>(
        tools.filePath(QStringLiteral("no-xdg-open")), tools.filePath(QStringLiteral("no-mime"))));
    const QString path = save(QStringLiteral("brief.odt"), TestFiles::officeArchive());
    runTask(FileViewing::open(context, path, QStringLiteral("brief.odt")));
    EXPECT_TRUE(navigator->snackbar()->isShowing());
    EXPECT_EQ(navigator->snackbar()->text(), QStringLiteral("Fehler beim Öffnen"));
}
