#include "support/fake_app_updates.h"
#include "support/fake_in_app_browser.h"
#include "support/fake_storage.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "services/core/app_settings.h"
#include "utils/clock.h"
#include "widgets/kit/app_dialog.h"
#include "widgets/kit/app_updates.h"
#include "widgets/kit/dialog_overlay.h"
#include "widgets/kit/in_app_browser.h"
#include "widgets/kit/legal_footer.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

class LegalFooterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        // What the preferences held when the check began.
        QObject::connect(&updates, &FakeAppUpdates::checking, &updates, [this] {
            dateAtCheck = storage.preferences->values.value("last_update_check").toString();
        });
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {480, 800});
    }
    void TearDown() override
    {
        window.reset();
        Clock::reset();
    }

    LegalFooter *showFooter()
    {
        auto *page = new Page();
        auto *column = new QVBoxLayout(page);
        column->addStretch();
        auto *footer = new LegalFooter(page);
        column->addWidget(footer);
        navigator->push(page);
        settle();
        return footer;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    QString dialogName() const
    {
        QWidget *top = navigator->top();
        return navigator->isDialog(top) ? top->objectName() : QString();
    }
    bool topDialogDismissible() const
    {
        auto *overlay = qobject_cast<DialogOverlay *>(navigator->top()->parentWidget());
        return overlay && overlay->options().dismissible;
    }

    ScopedCatalogue catalogue;
    FakeStorage storage;
    FakeAppUpdates updates;
    FakeInAppBrowser browser;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;

    QString dateAtCheck;
};

TEST_F(LegalFooterTest, TheFirstFooterOfTheDayStoresTheDateBeforeItChecksOnce)
{
    showFooter();
    EXPECT_EQ(updates.checks, 1);
    EXPECT_EQ(dateAtCheck, QStringLiteral("2026-12-15"));
    showFooter();
    EXPECT_EQ(updates.checks, 1) << "a second footer the same day does not check again";
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

TEST_F(LegalFooterTest, AnyStoredTextButTodaysDateStartsASilentCheck)
{
    for (const QString &stored : {QStringLiteral("2026-12-14"), QStringLiteral("gestern")}) {
        storage.preferences->values.insert("last_update_check", stored);
        updates.checks = 0;
        showFooter();
        EXPECT_EQ(updates.checks, 1) << stored.toStdString();
        EXPECT_EQ(storage.preferences->values.value("last_update_check").toString(),
                  QStringLiteral("2026-12-15"));
    }
    // Preferences that cannot be read skip the daily check.
    storage.preferences->values.clear();
    storage.preferences->failReads = true;
    updates.checks = 0;
    showFooter();
    EXPECT_EQ(updates.checks, 0);
}

TEST_F(LegalFooterTest, ASilentlyFoundUpdateOnlyTurnsTheButtonGreen)
{
    updates.answer = FakeAppUpdates::Answer::update;
    LegalFooter *footer = showFooter();
    EXPECT_TRUE(footer->isUpdateAvailable());
    EXPECT_EQ(footer->updateIcon(), QStringLiteral("system_update"));
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    EXPECT_TRUE(dialogName().isEmpty());

    // A tap updates.checks again with messages and offers the update.
    updates.holdChecks();
    footer->updateButton()->click();
    EXPECT_TRUE(footer->isCheckingUpdate());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Progress);
    EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->searchingForUpdates());
    updates.releaseChecks();
    settle();
    EXPECT_FALSE(footer->isCheckingUpdate());
    EXPECT_EQ(dialogName(), QStringLiteral("UpdateDialog"));
    EXPECT_TRUE(topDialogDismissible());
}

TEST_F(LegalFooterTest, TheUpdateButtonNamesWhatAPressDoesNow)
{
    storage.preferences->values.insert(QStringLiteral("last_update_check"),
                                       Clock::today().toString(Qt::ISODate));
    LegalFooter *footer = showFooter();
    ASSERT_FALSE(footer->isUpdateAvailable());
    // Idle, nothing found: a press looks for updates (not "searching", which it is not doing).
    EXPECT_TRUE(footer->updateButton()->toolTip().contains(QStringLiteral("Nach Updates suchen")));
    EXPECT_EQ(footer->updateButton()->accessibleName(), QStringLiteral("Nach Updates suchen"));

    updates.answer = FakeAppUpdates::Answer::update;
    footer->updateButton()->click();
    settle();
    ASSERT_TRUE(footer->isUpdateAvailable());
    EXPECT_EQ(footer->updateButton()->accessibleName(), catalogue.texts()->updateAvailable());
    EXPECT_TRUE(footer->updateButton()->toolTip().contains(catalogue.texts()->updateAvailable()));
    EXPECT_FALSE(
        footer->updateButton()->toolTip().contains(catalogue.texts()->searchingForUpdates()));
}

TEST_F(LegalFooterTest, AManualCheckSaysWhatItFound)
{
    struct Case
    {
        FakeAppUpdates::Answer answer;
        Snackbar::Kind kind;
        QString text;
        QString dialog;
    };
    const AppLocalizations *t = catalogue.texts();
    const Case cases[] = {
        {FakeAppUpdates::Answer::upToDate, Snackbar::Kind::Success, t->appUpToDate(), QString()},
        // A check that could not be made is never reported as "up to date".
        {FakeAppUpdates::Answer::failure, Snackbar::Kind::Error, t->updateCheckError(), QString()},
        {FakeAppUpdates::Answer::forcedUpdate, Snackbar::Kind::Progress, t->searchingForUpdates(),
         QStringLiteral("UpdateDialog")},
    };
    storage.preferences->values.insert("last_update_check", QStringLiteral("2026-12-15"));
    for (const Case &c : cases) {
        LegalFooter *footer = showFooter();
        updates.answer = c.answer;
        footer->updateButton()->click();
        settle();
        EXPECT_FALSE(footer->isCheckingUpdate());
        EXPECT_EQ(navigator->snackbar()->kind(), c.kind);
        EXPECT_EQ(navigator->snackbar()->text(), c.text);
        EXPECT_EQ(dialogName(), c.dialog);
        if (!c.dialog.isEmpty()) {
            EXPECT_FALSE(topDialogDismissible()) << "a mandatory update stays open";
        }
    }
}

TEST_F(LegalFooterTest, ACheckWhileOneRunsIsIgnored)
{
    updates.holdChecks();
    LegalFooter *footer = showFooter();
    EXPECT_EQ(updates.checks, 1);
    footer->updateButton()->click();
    EXPECT_EQ(updates.checks, 1);
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    updates.releaseChecks();
    settle();
    EXPECT_FALSE(footer->isCheckingUpdate());
}

TEST_F(LegalFooterTest, LinksOpenTheLegalPagesInsideTheAppAndTheVersionItsHistory)
{
    storage.preferences->values.insert("last_update_check", QStringLiteral("2026-12-15"));
    LegalFooter *footer = showFooter();
    for (QPushButton *link : footer->legalLinks())
        link->click();
    const QString base = QStringLiteral("https://") + AppSettings::instance().webDomain();
    const QList<QPair<QString, QUrl>> expected = {
        {"Impressum", QUrl(base + "/impressum")},
        {"Datenschutz", QUrl(base + "/datenschutz")},
        {"Widerrufsrecht", QUrl(base + "/widerrufsrecht")},
        {"Kundigung", QUrl(base + "/kundigung")},
        {"Satzung", QUrl(base + "/satzungzevro/")},
    };
    EXPECT_EQ(browser.opened, expected);

    EXPECT_EQ(footer->versionLink()->text(), QStringLiteral("v1.3.2"));
    footer->versionLink()->click();
    EXPECT_EQ(dialogName(), QStringLiteral("ChangelogDialog"));
    EXPECT_TRUE(topDialogDismissible());
}
