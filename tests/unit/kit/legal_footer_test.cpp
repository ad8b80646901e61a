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
#include <QCoroSignal>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

// Holds an update check until the test lets it answer.
class FooterTestGate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

enum class FooterTestAnswer { None, Update, ForcedUpdate, Failure };

class LegalFooterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        saved = AppUpdates::instance();
        AppUpdates &updates = AppUpdates::instance();
        updates.currentVersion = [] { return QStringLiteral("1.3.2"); };
        updates.checkForUpdate = [this]() -> QCoro::Task<std::optional<AppUpdates::Offer>> {
            ++checks;
            dateAtCheck = storage.preferences->values.value("last_update_check").toString();
            if (hold) {
                FooterTestGate *waitFor = &gate;
                co_await qCoro(waitFor, &FooterTestGate::released);
            }
            switch (answer) {
            case FooterTestAnswer::None:
                co_return std::nullopt;
            case FooterTestAnswer::Failure:
                throw std::runtime_error("failed host lookup");
            case FooterTestAnswer::Update:
            case FooterTestAnswer::ForcedUpdate:
                break;
            }
            const bool forced = answer == FooterTestAnswer::ForcedUpdate;
            co_return AppUpdates::Offer{QStringLiteral("1.4.0"), forced, [] {
                                            auto *dialog = new AppDialog();
                                            dialog->setObjectName(QStringLiteral("UpdateDialog"));
                                            return static_cast<QDialog *>(dialog);
                                        }};
        };
        updates.makeChangelogDialog = [] {
            auto *dialog = new AppDialog();
            dialog->setObjectName(QStringLiteral("ChangelogDialog"));
            return static_cast<QDialog *>(dialog);
        };
        InAppBrowser::setOpener([this](QWidget *, const QString &title, const QUrl &url) {
            opened.append({title, url});
        });
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {480, 800});
    }
    void TearDown() override
    {
        window.reset();
        AppUpdates::instance() = saved;
        InAppBrowser::setOpener({});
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
    AppUpdates saved;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;

    FooterTestAnswer answer = FooterTestAnswer::None;
    bool hold = false;
    FooterTestGate gate;
    int checks = 0;
    QString dateAtCheck;
    QList<QPair<QString, QUrl>> opened;
};

TEST_F(LegalFooterTest, TheFirstFooterOfTheDayStoresTheDateBeforeItChecksOnce)
{
    showFooter();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(dateAtCheck, QStringLiteral("2026-12-15"));
    showFooter();
    EXPECT_EQ(checks, 1) << "a second footer the same day does not check again";
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

TEST_F(LegalFooterTest, AnyStoredTextButTodaysDateStartsASilentCheck)
{
    for (const QString &stored : {QStringLiteral("2026-12-14"), QStringLiteral("gestern")}) {
        storage.preferences->values.insert("last_update_check", stored);
        checks = 0;
        showFooter();
        EXPECT_EQ(checks, 1) << stored.toStdString();
        EXPECT_EQ(storage.preferences->values.value("last_update_check").toString(),
                  QStringLiteral("2026-12-15"));
    }
    // Preferences that cannot be read skip the daily check.
    storage.preferences->values.clear();
    storage.preferences->failReads = true;
    checks = 0;
    showFooter();
    EXPECT_EQ(checks, 0);
}

TEST_F(LegalFooterTest, ASilentlyFoundUpdateOnlyTurnsTheButtonGreen)
{
    answer = FooterTestAnswer::Update;
    LegalFooter *footer = showFooter();
    EXPECT_TRUE(footer->isUpdateAvailable());
    EXPECT_EQ(footer->updateIcon(), QStringLiteral("system_update"));
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    EXPECT_TRUE(dialogName().isEmpty());

    // A tap checks again with messages and offers the update.
    hold = true;
    footer->updateButton()->click();
    EXPECT_TRUE(footer->isCheckingUpdate());
    EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Progress);
    EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->searchingForUpdates());
    Q_EMIT gate.released();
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

    answer = FooterTestAnswer::Update;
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
        FooterTestAnswer answer;
        Snackbar::Kind kind;
        QString text;
        QString dialog;
    };
    const AppLocalizations *t = catalogue.texts();
    const Case cases[] = {
        {FooterTestAnswer::None, Snackbar::Kind::Success, t->appUpToDate(), QString()},
        // A check that could not be made is never reported as "up to date".
        {FooterTestAnswer::Failure, Snackbar::Kind::Error, t->updateCheckError(), QString()},
        {FooterTestAnswer::ForcedUpdate, Snackbar::Kind::Progress, t->searchingForUpdates(),
         QStringLiteral("UpdateDialog")},
    };
    storage.preferences->values.insert("last_update_check", QStringLiteral("2026-12-15"));
    for (const Case &c : cases) {
        LegalFooter *footer = showFooter();
        answer = c.answer;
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
    hold = true;
    LegalFooter *footer = showFooter();
    EXPECT_EQ(checks, 1);
    footer->updateButton()->click();
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(navigator->snackbar()->isShowing());
    Q_EMIT gate.released();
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
    EXPECT_EQ(opened, expected);

    EXPECT_EQ(footer->versionLink()->text(), QStringLiteral("v1.3.2"));
    footer->versionLink()->click();
    EXPECT_EQ(dialogName(), QStringLiteral("ChangelogDialog"));
    EXPECT_TRUE(topDialogDismissible());
}

#include "legal_footer_test.moc"
