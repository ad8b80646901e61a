#include "fake_backend.h"
#include "l10n/app_localizations.h"
#include "l10n/localization_scope.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/net/network_resilience.h"
#include "support/backend_environment.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/load_state_view.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/updates/changelog_card_header.h"
#include "widgets/updates/changelog_dialog.h"
#include "widgets/updates/changelog_version_card.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ChangelogDates, ShownAsDayMonthYearOrUnchanged)
{
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"2024-12-01", "1.12.2024"},
        {"2025-03-05", "5.3.2025"},
        {"2025-03-05T10:15:00", "5.3.2025"},
        {"2025-03-05 23:59:59", "5.3.2025"},
        {"2025-03-05T23:30:00-02:00", "6.3.2025"}, // a zone gives the UTC date
        {"2025-03-05T00:30:00+02:00", "4.3.2025"},
        {"2025-03-05T12:00:00Z", "5.3.2025"},
        {"31/12/2024", "31/12/2024"},
        {"bald", "bald"},
        {"", ""},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(ChangelogDialog::formatDate(QString::fromLatin1(row.text)),
                  QString::fromLatin1(row.shown))
            << row.text;
    }
}

class ChangelogDialogTest : public ::testing::Test
{
protected:
    static constexpr const char *kPath = "/api/changelog_mitglieder.php";

    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        NetworkResilience::resetForTests();
        LoggerService::instance().resetForTests();
        DeviceKeyService::resetForTests();
        ApiService::resetForTests();
        catalogue.emplace();
        l10n = catalogue->texts();
        navigator = showNavigator(window, {1000, 800}, new Page());
    }

    void TearDown() override
    {
        delete navigator;
        catalogue.reset();
        ApiService::resetForTests();
        DeviceKeyService::resetForTests();
        LoggerService::instance().resetForTests();
        NetworkResilience::resetForTests();
        environment.reset();
    }

    void answer(const QByteArray &body, int status = 200)
    {
        backend.setRoute("GET", QString::fromLatin1(kPath), FakeResponse::json(body, status));
    }

    // Opens the dialog and waits for its load to end.
    ChangelogDialog *open()
    {
        auto *dialog = new ChangelogDialog();
        navigator->showDialog(dialog);
        EXPECT_TRUE(dialog->isLoading());
        EXPECT_TRUE(waitUntil([dialog] { return !dialog->isLoading(); }, 10s));
        return dialog;
    }

    static LoadStateView *body(ChangelogDialog *dialog)
    {
        return dialog->findChild<LoadStateView *>();
    }

    static bool labelShown(QWidget *root, const QString &text)
    {
        for (QLabel *label : root->findChildren<QLabel *>()) {
            if (label->text() == text && label->isVisibleTo(root->window()))
                return true;
        }
        return false;
    }

    static QByteArray release(const char *version, int build, const char *date)
    {
        return QByteArray(R"({"version":")") + version + R"(","build_number":)"
               + QByteArray::number(build) + R"(,"release_date":")" + date + R"(","title":"Titel )"
               + version
               + R"(","changes":[{"category":"Security","items":["A"]},)"
                 R"({"category":"security","items":["B","C"]}]})";
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::optional<ScopedCatalogue> catalogue;
    const AppLocalizations *l10n = nullptr;
    QWidget window;
    Navigator *navigator = nullptr;
};

TEST_F(ChangelogDialogTest, ShowsTheReleasesTheServerListsNewestMarked)
{
    answer("{\"versions\":[" + release("1.5.0", 10500, "2025-03-05") + ","
           + release("1.4.2", 10402, "2024-12-01")
           + R"(,{"version":"1.4.1","build_number":"x"}],"last_updated":"2025-03-05"})");
    ChangelogDialog *dialog = open();

    EXPECT_FALSE(dialog->error());
    EXPECT_EQ(body(dialog)->state(), LoadStateView::State::Content);
    EXPECT_TRUE(labelShown(dialog, l10n->lastUpdated(QStringLiteral("5.3.2025"))));
    const auto cards = dialog->cards();
    ASSERT_EQ(cards.size(), 2);
    // The malformed third release cannot be shown; the others still are.
    EXPECT_EQ(dialog->placeholderCount(), 1);
    EXPECT_TRUE(labelShown(cards[0], QStringLiteral("v1.5.0")));
    EXPECT_TRUE(labelShown(cards[0], QStringLiteral("(Build 10500)")));
    EXPECT_TRUE(labelShown(cards[0], QStringLiteral("LATEST")));
    EXPECT_TRUE(labelShown(cards[0], QStringLiteral("Titel 1.5.0")));
    EXPECT_FALSE(labelShown(cards[1], QStringLiteral("LATEST")));
    EXPECT_TRUE(labelShown(cards[1], QStringLiteral("1.12.2024")));

    // Collapsed at first, opened by a click on the card.
    for (ChangelogVersionCard *card : cards)
        EXPECT_FALSE(card->isExpanded());
    EXPECT_FALSE(labelShown(cards[0], QStringLiteral("Security")));
    cards[0]->header()->click();
    EXPECT_TRUE(cards[0]->isExpanded());
    EXPECT_TRUE(labelShown(cards[0], QStringLiteral("Security")));
    EXPECT_TRUE(labelShown(cards[0], QStringLiteral("security")));
    EXPECT_TRUE(labelShown(cards[0], QStringLiteral("C")));
}

TEST_F(ChangelogDialogTest, AnEmptyHistoryIsNoFailure)
{
    answer(R"({"versions":[],"last_updated":"2025-01-10"})");
    ChangelogDialog *dialog = open();
    EXPECT_FALSE(dialog->error());
    EXPECT_EQ(body(dialog)->state(), LoadStateView::State::Content);
    EXPECT_TRUE(labelShown(dialog, l10n->noVersionHistory()));
    EXPECT_TRUE(labelShown(dialog, l10n->lastUpdated(QStringLiteral("10.1.2025"))));
    EXPECT_TRUE(dialog->cards().isEmpty());
}

TEST_F(ChangelogDialogTest, FailuresShowTheirTextWithRetry)
{
    const struct
    {
        const char *name;
        QByteArray body;
        int status;
        QString shown;
        bool prefixOnly;
    } cases[] = {
        {"404", R"({"versions":[]})", 404, QStringLiteral("Failed to load changelog: 404"), false},
        {"not JSON", "<html>", 200, QStringLiteral("Failed to load changelog"), false},
        {"server error text", R"({"success":false,"error":"Wartung bis 12 Uhr"})", 200,
         QStringLiteral("Wartung bis 12 Uhr"), false},
        {"no versions, no error", R"({"success":false})", 200, l10n->failedLoadChangelog(), false},
        {"versions not a list", R"({"versions":{"1.5.0":{}}})", 200,
         l10n->failedLoadChangelog() + QStringLiteral(": "), true},
        {"last_updated not a text", R"({"versions":[],"last_updated":5})", 200,
         l10n->failedLoadChangelog() + QStringLiteral(": "), true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        answer(row.body, row.status);
        ChangelogDialog *dialog = open();
        ASSERT_TRUE(dialog->error());
        if (row.prefixOnly) {
            EXPECT_TRUE(dialog->error()->startsWith(row.shown)) << dialog->error()->toStdString();
        } else {
            EXPECT_EQ(*dialog->error(), row.shown);
        }
        EXPECT_EQ(body(dialog)->state(), LoadStateView::State::Error);
        EXPECT_EQ(body(dialog)->errorMessage(), *dialog->error());
        EXPECT_TRUE(body(dialog)->retryButton()->isVisibleTo(&window));
        EXPECT_EQ(body(dialog)->retryButton()->text(), l10n->retry());
        dialog->reject();
    }

    // Retry loads again and shows what arrives now.
    answer("{}", 503);
    ChangelogDialog *dialog = open();
    ASSERT_TRUE(dialog->error());
    answer("{\"versions\":[" + release("1.5.0", 10500, "2025-03-05") + "]}");
    body(dialog)->retryButton()->click();
    EXPECT_TRUE(dialog->isLoading());
    ASSERT_TRUE(waitUntil([dialog] { return !dialog->isLoading(); }, 10s));
    EXPECT_FALSE(dialog->error());
    EXPECT_EQ(dialog->cards().size(), 1);
}

TEST_F(ChangelogDialogTest, AnAnswerAfterClosingIsDropped)
{
    FakeResponse slow = FakeResponse::json(R"({"versions":[]})");
    slow.delayMs = 300;
    backend.setRoute("GET", QString::fromLatin1(kPath), slow);
    QPointer<ChangelogDialog> dialog = new ChangelogDialog();
    navigator->showDialog(dialog);
    dialog->findChild<QToolButton *>()->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    ASSERT_TRUE(
        waitUntil([&] { return !backend.requestsTo(QString::fromLatin1(kPath)).isEmpty(); }, 5s));
    spinFor(500ms);
}
