#include "plugins/linux_launcher.h"
#include "screens/wizard/wizard_document_accept_screen.h"
#include "services/core/app_settings.h"
#include "services/platform/platform_registry.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

// The statutes go to the desktop's opener: an xdg-open stand-in writes the one argument it got.
TEST(WizardDocumentBrowser, TheStatutesAddressGoesToXdgOpenAndUnlocksTheTick)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString opened = dir.filePath(QStringLiteral("opened"));
    const QString xdgOpen = dir.filePath(QStringLiteral("xdg-open"));
    {
        QFile script(xdgOpen);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; "
                                    "done\n")
                         .arg(opened)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    PlatformRegistry::instance().set<Launcher>(
        std::make_shared<LinuxLauncher>(xdgOpen, dir.filePath(QStringLiteral("xdg-mime"))));
    ScopedCatalogue catalogue;
    {
        QWidget window;
        Navigator *navigator = showNavigator(window, {480, 900}, new Page());
        QPointer<WizardDocumentAcceptScreen> page = new WizardDocumentAcceptScreen(
            *WizardDocumentInfo::forStep(WizardStep::stufe6), false, WizardData(),
            [](WizardStageAnswers) {}, [] {});
        navigator->push(page);
        QTest::mouseClick(page->openButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return page->isOpened(); }, 10s));
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(opened).size() > 0; }, 10s));
        QFile file(opened);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()),
                  AppSettings::instance().statutesUrl() + QLatin1Char('\n'));
        EXPECT_TRUE(
            AppSettings::instance().statutesUrl().endsWith(QStringLiteral("/satzungzevro/")));
        QTest::mouseClick(page->confirmBox(), Qt::LeftButton);
        EXPECT_TRUE(page->shell()->nextButton()->isEnabled());
    }
    PlatformRegistry::instance().remove<Launcher>();
}
