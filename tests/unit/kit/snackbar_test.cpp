#include "support/navigator_window.h"
#include "support/run_task.h"

#include "widgets/kit/app_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"

#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

class SnackbarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {400, 700});
        navigator->push(new Page());
        bar = navigator->snackbar();
    }

    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Snackbar *bar = nullptr;
};

TEST_F(SnackbarTest, NewMessageReplacesTheShownOneAndRestartsTheTimeOut)
{
    bar->showMessage(QStringLiteral("Saving"), Snackbar::Kind::Progress, 150ms);
    spinFor(80ms);
    bar->showMessage(QStringLiteral("Fehler beim Speichern"), Snackbar::Kind::Error, 1500ms);
    EXPECT_EQ(bar->text(), QStringLiteral("Fehler beim Speichern"));
    EXPECT_EQ(bar->kind(), Snackbar::Kind::Error);

    // The first message's time-out has passed; the second one is still up.
    spinFor(300ms);
    EXPECT_TRUE(bar->isShowing());
    EXPECT_TRUE(waitUntil([&] { return !bar->isShowing(); }, 5s));

    // It floats at the bottom, inside the window, above the page.
    bar->showMessage(QStringLiteral("Daten erfolgreich gespeichert"), Snackbar::Kind::Success);
    EXPECT_LE(bar->geometry().bottom(), navigator->height());
    EXPECT_GT(bar->geometry().top(), navigator->height() / 2);
}

TEST_F(SnackbarTest, MessageWithoutTimeOutStaysUntilItsActionRuns)
{
    int runs = 0;
    bar->showMessage(QStringLiteral("Mikrofon nicht verfügbar"), Snackbar::Kind::Error,
                     Snackbar::untilDismissed,
                     SnackbarAction{QStringLiteral("OK"), [&] { ++runs; }});
    spinFor(300ms);
    EXPECT_TRUE(bar->isShowing());
    EXPECT_EQ(bar->actionLabel(), QStringLiteral("OK"));
    bar->triggerAction();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(bar->isShowing());
}

TEST_F(SnackbarTest, ShownFromInsideADialogAndShownAsPlainText)
{
    auto *dialog = new AppDialog();
    auto *label = new QLabel(dialog);
    navigator->showDialog(dialog);
    Snackbar::showError(label, QStringLiteral("<b>Server</b> sagt nein"));
    EXPECT_TRUE(bar->isShowing());
    EXPECT_EQ(bar->text(), QStringLiteral("<b>Server</b> sagt nein"));
    const auto labels = bar->findChildren<QLabel *>();
    for (const QLabel *l : labels) {
        if (l->text() == bar->text()) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
    }
    // Above the dialog's dimming layer.
    QWidget *hit = navigator->childAt(bar->geometry().center());
    EXPECT_TRUE(hit == bar || bar->isAncestorOf(hit));
}
