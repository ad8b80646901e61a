#include "support/fake_login_api.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "services/api/login_api.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/rounded_panel.h"
#include "widgets/signin/approval_waiting_dialog.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;
using Json = LoginApi::Json;

class ApprovalWaitingDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {480, 800}, new Page());
    }
    void TearDown() override { window.reset(); }

    ApprovalWaitingDialog *open(const QString &memberName = QStringLiteral("Anna"))
    {
        ApprovalWaitingDialog::Callbacks callbacks;
        callbacks.onApproved = [this](const LoginAnswer &result) { approved.push_back(result); };
        callbacks.onRejected = [this] { ++rejected; };
        callbacks.onExpired = [this] { ++expired; };
        dialog = new ApprovalWaitingDialog(QStringLiteral("req-1"), memberName,
                                           QStringLiteral("+493023125640"), std::move(callbacks));
        navigator->showDialog(dialog, DialogOptions{false});
        return dialog;
    }

    ScopedCatalogue catalogue;
    ManualTimers timers;
    FakeLoginApi login;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<ApprovalWaitingDialog> dialog;

    std::vector<LoginAnswer> approved;
    int rejected = 0;
    int expired = 0;
};

TEST_F(ApprovalWaitingDialogTest, FormatsMinutesAndSeconds)
{
    EXPECT_EQ(ApprovalWaitingDialog::formatTime(300), QStringLiteral("05:00"));
    EXPECT_EQ(ApprovalWaitingDialog::formatTime(61), QStringLiteral("01:01"));
    EXPECT_EQ(ApprovalWaitingDialog::formatTime(59), QStringLiteral("00:59"));
    EXPECT_EQ(ApprovalWaitingDialog::formatTime(0), QStringLiteral("00:00"));
}

TEST_F(ApprovalWaitingDialogTest, AnUnansweredRequestCountsDownAndExpiresAtFiveMinutes)
{
    open();
    EXPECT_EQ(dialog->countdownText(), QStringLiteral("05:00"));
    timers.advance(1s);
    EXPECT_EQ(dialog->countdownText(), QStringLiteral("04:59"));
    EXPECT_TRUE(login.checked.isEmpty()) << "the first check comes after 3 s";
    timers.advance(8s);
    EXPECT_EQ(login.checked, (QStringList{"req-1", "req-1", "req-1"})) << "checks at 3, 6 and 9 s";

    timers.advance(231s);
    EXPECT_EQ(dialog->countdownText(), QStringLiteral("01:00"));
    EXPECT_FALSE(dialog->isCountdownAmber());
    timers.advance(1s);
    EXPECT_EQ(dialog->countdownText(), QStringLiteral("00:59"));
    EXPECT_TRUE(dialog->isCountdownAmber());

    timers.advance(58s);
    EXPECT_EQ(dialog->status(), ApprovalWaitingDialog::Status::Waiting);
    timers.advance(1s);
    EXPECT_EQ(dialog->status(), ApprovalWaitingDialog::Status::Expired);
    EXPECT_EQ(dialog->bodyLines(), (QStringList{catalogue.texts()->tovikApprovalExpired(),
                                                catalogue.texts()->tovikApprovalExpiredHelp()}));
    EXPECT_TRUE(dialog->countdownText().isEmpty());
    EXPECT_EQ(timers.activeCount(), 0) << "a resolution cancels every timer";
    EXPECT_EQ(expired, 0) << "the page hears of it only from the buttons";
}

TEST_F(ApprovalWaitingDialogTest, TheCheckAnswerDecidesTheState)
{
    using Status = ApprovalWaitingDialog::Status;
    struct Case
    {
        const char *name;
        Json answer;
        Status status;
    };
    const Json user = {{"name", "Anna Beispiel"}, {"mitgliedernummer", "M12345"}};
    const Case cases[] = {
        {"top-level approved", {{"success", true}, {"status", "approved"}}, Status::Approved},
        {"approved under data",
         {{"success", true}, {"data", {{"status", "approved"}, {"user", user}, {"token", "t"}}}},
         Status::Approved},
        {"denied", {{"status", "denied"}}, Status::Denied},
        {"expired under data", {{"data", {{"status", "expired"}}}}, Status::Expired},
        {"pending", {{"success", true}, {"status", "pending"}}, Status::Waiting},
        {"failed check", {{"success", false}, {"message", "Check failed"}}, Status::Waiting},
        {"status not a text", {{"status", 1}}, Status::Waiting},
    };
    for (const Case &c : cases) {
        login.checkAnswers = {c.answer};
        open();
        timers.advance(3s);
        EXPECT_EQ(dialog->status(), c.status) << c.name;
        dialog->closeByButton();
    }
}

TEST_F(ApprovalWaitingDialogTest, ApprovalHandsTheResultOverAfterTheAnnouncement)
{
    const Json data = {{"status", "approved"},
                       {"user", {{"name", "Anna"}, {"mitgliedernummer", "M12345"}}},
                       {"token", "access"},
                       {"approval_token", "ap-1"}};
    login.checkAnswers = {Json{{"success", true}, {"data", data}}};
    open();
    timers.advance(3s);
    EXPECT_EQ(dialog->status(), ApprovalWaitingDialog::Status::Approved);
    EXPECT_EQ(dialog->bodyLines(), QStringList{catalogue.texts()->tovikApprovalSuccess()});
    EXPECT_EQ(dialog->assistantIcon(), QStringLiteral("celebration"));
    EXPECT_TRUE(dialog->greeting().isEmpty());
    timers.advance(1399ms);
    EXPECT_TRUE(approved.empty());
    timers.advance(1ms);
    ASSERT_EQ(approved.size(), 1u);
    const LoginAnswer &result = approved.front();
    EXPECT_EQ(result.token, QStringLiteral("access"));
    EXPECT_EQ(result.approvalToken, QStringLiteral("ap-1"));
    ASSERT_TRUE(result.user);
    EXPECT_EQ(result.user->mitgliedernummer, QStringLiteral("M12345"));
}

TEST_F(ApprovalWaitingDialogTest, ClosingDuringTheAnnouncementHandsNothingOver)
{
    login.checkAnswers = {Json{{"status", "approved"}}};
    open();
    timers.advance(3s);
    timers.advance(500ms);
    dialog->closeByButton();
    timers.advance(10s);
    EXPECT_TRUE(approved.empty());
    EXPECT_EQ(rejected + expired, 0);
}

TEST_F(ApprovalWaitingDialogTest, TheCloseButtonStopsEverythingAndTellsThePageNothing)
{
    open();
    timers.advance(4s);
    dialog->closeByButton();
    EXPECT_EQ(timers.activeCount(), 0);
    timers.advance(400s);
    EXPECT_EQ(login.checked.size(), 1);
    EXPECT_EQ(rejected + expired, 0);
    EXPECT_TRUE(approved.empty());
}

TEST_F(ApprovalWaitingDialogTest, TheExplanationAppearsAfterFifteenSecondsOfWaitingOnly)
{
    open();
    timers.advance(14999ms);
    EXPECT_FALSE(dialog->isExplanationShown());
    timers.advance(1ms);
    EXPECT_TRUE(dialog->isExplanationShown());

    login.checkAnswers = {Json{{"status", "denied"}}};
    dialog->closeByButton();
    open();
    timers.advance(3s);
    timers.advance(20s);
    EXPECT_EQ(dialog->status(), ApprovalWaitingDialog::Status::Denied);
    EXPECT_FALSE(dialog->isExplanationShown());
}

TEST_F(ApprovalWaitingDialogTest, TheGreetingUsesTheFirstNameWhileWaiting)
{
    const AppLocalizations *t = catalogue.texts();
    open(QStringLiteral("  Anna Maria Beispiel "));
    EXPECT_EQ(dialog->greeting(), t->tovikApprovalGreeting(QStringLiteral("Anna")));
    EXPECT_EQ(dialog->bodyLines(),
              (QStringList{t->tovikApprovalGladToSeeYou(), t->tovikApprovalCheckingForSafety()}));
    dialog->closeByButton();
    open(QStringLiteral("   "));
    EXPECT_EQ(dialog->greeting(), t->tovikApprovalGreetingNoName());
}

TEST_F(ApprovalWaitingDialogTest, DenialAndExpiryOfferACallAndEndThroughThePage)
{
    login.checkAnswers = {Json{{"status", "denied"}}};
    open();
    timers.advance(3s);
    EXPECT_EQ(dialog->bodyLines(), (QStringList{catalogue.texts()->tovikApprovalDenied(),
                                                catalogue.texts()->tovikApprovalDeniedHelp()}));
    EXPECT_FALSE(dialog->callCard()->isHidden());
    EXPECT_TRUE(dialog->retryButton()->isHidden());
    dialog->closeTextButton()->click();
    EXPECT_EQ(rejected, 1);
    EXPECT_EQ(expired, 0);
    dialog->closeByButton();

    login.checkAnswers = {Json{{"status", "expired"}}};
    open();
    timers.advance(3s);
    EXPECT_FALSE(dialog->retryButton()->isHidden());
    dialog->retryButton()->click();
    dialog->closeTextButton()->click();
    EXPECT_EQ(expired, 2);
    EXPECT_EQ(login.checked.size(), 2) << "neither button asks the server again";
}

TEST_F(ApprovalWaitingDialogTest, ChecksNeverOverlapAndAHungCheckIsGivenUpAfterTenSeconds)
{
    login.holdChecks();
    open();
    timers.advance(3s);
    ASSERT_EQ(login.checked.size(), 1);
    // The ticks at 6, 9 and 12 s find the check still out and skip.
    timers.advance(9s);
    EXPECT_EQ(login.checked.size(), 1);
    // At 13 s the first check is given up; the tick at 15 s asks again.
    timers.advance(3s);
    EXPECT_EQ(login.checked.size(), 2);

    // The late answer of the first check is dropped; the second one counts.
    login.checkAnswers = {Json{{"status", "approved"}}, Json{{"status", "denied"}}};
    login.releaseChecks();
    timers.advance(0ms);
    EXPECT_EQ(dialog->status(), ApprovalWaitingDialog::Status::Denied);
}
