/*
 * Drives the help page and the report page through a real navigator, with a fake backend, launcher
 * and key store behind them. The tests click cards or fill the text field, call submit() and wait
 * on visible state such as isSending() or the page on top, because sending runs asynchronously.
 * Answers are queued before a report is sent, and the recorded requests show what went out.
 * Success leads through a thank-you dialog back to the help page, while a failure keeps the report
 * page and its text.
 */
#include "fake_backend.h"
#include "screens/chat/anonymous_chat_screen.h"
#include "screens/help/problem_help_screen.h"
#include "screens/help/problem_report_screen.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/platform/key_store_error.h"
#include "services/platform/platform_registry.h"
#include "services/platform/secure_key_store.h"
#include "support/backend_environment.h"
#include "support/fake_launcher.h"
#include "support/fake_storage.h"
#include "support/navigator_window.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/help/problem_call_card.h"
#include "widgets/help/problem_help_choice_card.h"
#include "widgets/help/problem_report_sent_dialog.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/snackbar.h"

#include <QCoroTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

namespace problem_help_test {

// A key store whose reads answer only after a long wait, as a locked keyring's prompt does.
class HangingKeyStore : public SecureKeyStore
{
public:
    // Three seconds is far beyond the 400ms report limit used with this store, so the report has
    // to give up while the read is still pending.
    QCoro::Task<std::optional<QString>> read(QString, KeyStoreOptions) override
    {
        co_await QCoro::sleepFor(std::chrono::seconds(3));
        // Late and failed, so the report that gave up on it sends nothing afterwards either.
        throw KeyStoreError(KeyStoreError::Kind::Locked, QStringLiteral("prompt dismissed"));
    }
    QCoro::Task<> write(QString, QString, KeyStoreOptions) override { co_return; }
    QCoro::Task<> remove(QString, KeyStoreOptions) override { co_return; }
};

} // namespace problem_help_test

using namespace problem_help_test;

// Starts each test with the help page on top at depth 1. The launcher is shared with the registry,
// so a test can change what it accepts and read what it was asked.
class ProblemHelpTest : public ::testing::Test
{
protected:
    static constexpr const char *reportPath = "/api/public/bug_report.php";

    void SetUp() override
    {
        // The services are put in place before the pages exist, and the API service is reset so
        // that nothing from an earlier test, such as a shortened limit, carries over.
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        PlatformRegistry::instance().set<Launcher>(launcher);
        ApiService::resetForTests();
        navigator = showNavigator(window, QSize(900, 760));
        help = new ProblemHelpScreen(QStringLiteral("+4930123456"));
        navigator->push(help);
    }

    void TearDown() override
    {
        // The pages go first, while the launcher, the API service and the environment they may use
        // are still there.
        delete navigator;
        navigator = nullptr;
        PlatformRegistry::instance().remove<Launcher>();
        ApiService::resetForTests();
        environment.reset();
    }

    ProblemReportScreen *openReport()
    {
        // The click opens the page at once, so it can be read from the navigator without waiting.
        help->writeCard()->click();
        auto *report = qobject_cast<ProblemReportScreen *>(navigator->top());
        // An ASSERT cannot be used in a function that returns a value. The caller gets a null
        // pointer if another page is on top.
        EXPECT_NE(report, nullptr);
        return report;
    }

    void answer(FakeResponse response)
    {
        // Queues one answer for the report address, so it must be called before the report is
        // sent, once for each sending that needs one.
        backend.enqueue("POST", QString::fromLatin1(reportPath), std::move(response));
    }

    QList<RecordedRequest> reports() const { return backend.requestsTo(reportPath); }

    ScopedCatalogue catalogue;
    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    QWidget window;
    Navigator *navigator = nullptr;
    ProblemHelpScreen *help = nullptr;
};

TEST_F(ProblemHelpTest, TheCardsOpenTheReportTheChatAndATelLink)
{
    EXPECT_EQ(help->phone(), QStringLiteral("+4930123456"));
    EXPECT_EQ(help->writeCard()->title(), QStringLiteral("Bericht schreiben"));
    EXPECT_EQ(help->chatCard()->title(), QStringLiteral("Jetzt sprechen"));
    EXPECT_EQ(help->callCard()->number(), AppSettings::instance().phoneNumberDisplay());

    ProblemReportScreen *report = openReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->phone(), help->phone());
    navigator->pop();

    help->chatCard()->click();
    EXPECT_NE(qobject_cast<AnonymousChatScreen *>(navigator->top()), nullptr);
    navigator->pop();

    // Without a program for "tel" nothing opens and nothing is shown.
    help->callCard()->click();
    // Waiting for the launcher to be asked shows that the click was handled. Otherwise the empty
    // list below could just mean that the test looked too early.
    ASSERT_TRUE(waitUntil([&] { return launcher->asked.size() == 1; }));
    EXPECT_TRUE(launcher->launched.isEmpty());
    EXPECT_FALSE(navigator->snackbar()->isShowing());

    launcher->launchableSchemes = {QStringLiteral("tel")};
    help->callCard()->click();
    ASSERT_TRUE(waitUntil([&] { return launcher->launched.size() == 1; }));
    EXPECT_EQ(launcher->launched.at(0).toString(), QStringLiteral("tel:+4930123456"));
}

TEST_F(ProblemHelpTest, TheCounterTheNoteAndTheButtonFollowTheTrimmedLength)
{
    ProblemReportScreen *report = openReport();
    struct Case
    {
        const char *name;
        QString text;
        int length;
        bool enough;
    };
    // The limit is 20 after trimming, so 19 and 20 letters test both sides of it. Length is
    // counted in UTF-16 units: 18 letters plus an emoji, which takes two, make exactly 20.
    const Case cases[] = {
        {"nineteen letters with blanks around", QStringLiteral("   abcdefghijklmnopqrs  "), 19,
         false},
        {"one more letter", QStringLiteral("   abcdefghijklmnopqrst  "), 20, true},
        {"twenty blanks", QString(20, QLatin1Char(' ')), 0, false},
        {"an emoji counts two", QStringLiteral("abcdefghijklmnopqr😀"), 20, true},
    };
    for (const Case &c : cases) {
        report->field()->setPlainText(c.text);
        EXPECT_EQ(report->descriptionLength(), c.length) << c.name;
        EXPECT_EQ(report->counterText(), QStringLiteral("%1 / 20").arg(c.length)) << c.name;
        EXPECT_EQ(report->isTooShortNoteShown(), !c.enough) << c.name;
        EXPECT_EQ(report->sendButton()->isEnabled(), c.enough) << c.name;
        // Compares two truth values, so the green is required when the text is long enough and
        // ruled out when it is not.
        EXPECT_EQ(report->counterColor() == QColor(0x69, 0xF0, 0xAE), c.enough) << c.name;
    }
    // Four characters keep the note in use, so its wording can be checked.
    report->field()->setPlainText(QStringLiteral("kurz"));
    EXPECT_EQ(report->tooShortNoteText(),
              QStringLiteral("Bitte etwas ausführlicher (mind. 20 Zeichen)"));
}

TEST_F(ProblemHelpTest, TheReportPageShowsTheChecklistAFieldOfSixToEightLinesAndItsCallCard)
{
    ProblemReportScreen *report = openReport();
    EXPECT_EQ(report->checklist(),
              (QStringList{QStringLiteral("📋 Bitte mit angeben:"),
                           QStringLiteral("• Was du gerade gemacht hast"),
                           QStringLiteral("• Welche Fehlermeldung erschien"),
                           QStringLiteral("• Auf welchem Bildschirm du warst"),
                           QStringLiteral("• Stürzt die App ab? Wird sie weiß? Schließt sie sich?"),
                           QStringLiteral("• Passiert es einmalig oder wiederholt")}));
    EXPECT_GE(report->visibleLines(), 6);
    EXPECT_LE(report->visibleLines(), 8);
    // Must be set before the click, since without a program for "tel" the launcher is asked but
    // opens nothing.
    launcher->launchableSchemes = {QStringLiteral("tel")};
    report->callCard()->click();
    ASSERT_TRUE(waitUntil([&] { return launcher->launched.size() == 1; }));
    EXPECT_EQ(launcher->launched.at(0).scheme(), QStringLiteral("tel"));
}

TEST_F(ProblemHelpTest, TheReportCarriesTheTrimmedTextAndTheStoredNumberWithTwoHeaders)
{
    // The blanks at both ends must go, while the double blank and the line break inside must stay.
    const QString text = QStringLiteral("  Die App  stürzt ab,\nwenn ich den Chat öffne.  ");
    struct Case
    {
        const char *name;
        std::optional<QString> stored;
        Json expected;
    };
    const Json trimmed =
        QStringLiteral("Die App  stürzt ab,\nwenn ich den Chat öffne.").toStdString();
    // The number is sent only when there is one. In the other cases the key is left out
    // altogether, not sent as null or as an empty text.
    const Case cases[] = {
        {"never signed in", std::nullopt, Json{{"description", trimmed}}},
        {"an empty number", QString(), Json{{"description", trimmed}}},
        {"a member's number", QStringLiteral("M10001"),
         Json{{"description", trimmed}, {"mitgliedernummer", "M10001"}}},
    };
    for (const Case &c : cases) {
        // All cases share one backend and one key store. Without clearing them, the count of one
        // request and the missing number would fail from the second pass on.
        backend.clearRequests();
        storage.keyStore->items.clear();
        if (c.stored)
            storage.keyStore->items.insert(QStringLiteral("approval_mitgliedernummer"), *c.stored);
        // A refusal keeps the report page on top, so the pop() at the end of the pass returns to
        // the help page. A success would open the dialog instead.
        answer(FakeResponse::json(R"({"success":false})"));
        ProblemReportScreen *report = openReport();
        report->field()->setPlainText(text);
        report->submit();
        ASSERT_TRUE(waitUntil([&] { return !report->isSending(); })) << c.name;
        ASSERT_EQ(reports().size(), 1) << c.name;
        // The JSON type keeps the order of its keys, so comparing the dumped texts also checks
        // that the description comes before the number.
        EXPECT_EQ(Json::parse(reports().at(0).body.toStdString()).dump(), c.expected.dump())
            << c.name;
        // Headers that the HTTP client adds by itself are left out, so that only those set by the
        // app are compared.
        const QByteArrayList transport = {"host", "connection", "content-length", "accept-encoding",
                                          "accept-language"};
        QByteArrayList own;
        // A copy is needed: reports() returns a temporary list, and a loop straight over its
        // headers would outlive it.
        const RecordedRequest sent = reports().at(0);
        for (const auto &[name, value] : sent.headers) {
            if (!transport.contains(name.toLower()))
                own << name.toLower();
        }
        EXPECT_EQ(own, (QByteArrayList{"content-type", "user-agent"})) << c.name;
        navigator->pop();
    }
}

TEST_F(ProblemHelpTest, ASentReportThanksAndEveryWayOfClosingTheDialogLeavesTheHelpPage)
{
    enum class Close { Button, Beside, Escape };
    // All three ways run on the same navigator, so each pass must leave it as it found it or the
    // next one starts on the wrong page.
    for (const Close how : {Close::Button, Close::Beside, Close::Escape}) {
        answer(FakeResponse::json(R"({"success":true})"));
        ProblemReportScreen *report = openReport();
        report->field()->setPlainText(QStringLiteral("Der Kalender zeigt keine Termine an."));
        report->submit();
        ASSERT_TRUE(waitUntil(
            [&] { return qobject_cast<ProblemReportSentDialog *>(navigator->top()) != nullptr; }));
        auto *dialog = qobject_cast<ProblemReportSentDialog *>(navigator->top());
        EXPECT_EQ(dialog->titleText(), QStringLiteral("Danke!"));
        switch (how) {
        case Close::Button:
            dialog->closeButton()->click();
            break;
        case Close::Beside:
            // The dialog's parent covers more than the dialog, and a point near its corner lies
            // beside it.
            QTest::mouseClick(dialog->parentWidget(), Qt::LeftButton, {}, QPoint(5, 5));
            break;
        case Close::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            break;
        }
        ASSERT_TRUE(waitUntil([&] { return navigator->top() == help; })) << int(how);
        // Gives a late second close time to happen. If the dialog closed twice, the page on top or
        // the depth would be wrong after this pause.
        spinFor(50ms);
        EXPECT_EQ(navigator->top(), help) << int(how);
        EXPECT_EQ(navigator->depth(), 1) << int(how);
    }
}

TEST_F(ProblemHelpTest, AFailedReportShowsTheRedNoticeKeepsTheTextAndTheButton)
{
    // The slow answer takes 2000ms, so with a limit of 400ms the report gives up long before it
    // comes.
    ApiService::instance().setBugReportLimitForTests(400ms);
    FakeResponse slow = FakeResponse::json(R"({"success":true})");
    slow.delayMs = 2000;
    const std::pair<const char *, FakeResponse> cases[] = {
        {"refused", FakeResponse::json(R"({"success":false})")},
        {"no JSON", FakeResponse::json("<html>Fehler</html>")},
        {"too slow", slow},
    };
    const QString text = QStringLiteral("Beim Login erscheint ein weißer Bildschirm.");
    ProblemReportScreen *report = openReport();
    for (const auto &[name, response] : cases) {
        // Removes the notice of the previous case, which would otherwise satisfy the check for
        // this one.
        navigator->snackbar()->dismiss();
        answer(response);
        report->field()->setPlainText(text);
        report->submit();
        // Nothing has been awaited since submit(), so the page must lock itself before that call
        // returns.
        EXPECT_TRUE(report->isSending());
        EXPECT_TRUE(report->field()->isReadOnly());
        EXPECT_FALSE(report->sendButton()->isEnabled());
        // The first request may or may not have reached the backend yet, so the count is bounded
        // and not fixed. In the first case it is usually 0 here and may be 1 at the end, but not
        // 2.
        const int before = int(reports().size());
        report->submit(); // a second press while sending sends nothing
        ASSERT_TRUE(waitUntil([&] { return !report->isSending(); })) << name;
        EXPECT_LE(reports().size(), before + 1) << name;
        EXPECT_TRUE(navigator->snackbar()->isShowing()) << name;
        EXPECT_EQ(navigator->snackbar()->kind(), Snackbar::Kind::Error) << name;
        EXPECT_EQ(navigator->snackbar()->text(),
                  QStringLiteral("Bericht konnte nicht gesendet werden. Ruf uns bei dringenden "
                                 "Anliegen an."))
            << name;
        // The text has to survive a failure so that the user can send it again without typing.
        EXPECT_EQ(report->field()->toPlainText(), text) << name;
        EXPECT_TRUE(report->sendButton()->isEnabled()) << name;
        EXPECT_EQ(navigator->top(), report) << name;
    }
}

TEST_F(ProblemHelpTest, AFailingOrHangingKeyStoreSendsNothingAndShowsTheNotice)
{
    ApiService::instance().setBugReportLimitForTests(400ms);
    ProblemReportScreen *report = openReport();
    report->field()->setPlainText(QStringLiteral("Die Dokumente lassen sich nicht öffnen."));
    // No answer is queued in this test, because a number that cannot be read must stop the report
    // before any request is made.
    storage.keyStore->readFailure = KeyStoreError::Kind::Locked;
    report->submit();
    ASSERT_TRUE(waitUntil([&] { return !report->isSending(); }));
    EXPECT_TRUE(navigator->snackbar()->isShowing());
    EXPECT_TRUE(reports().isEmpty());

    navigator->snackbar()->dismiss();
    PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<HangingKeyStore>());
    report->submit();
    // The wait of 2s lies between the limit of 400ms and the 3s of the hanging read, so it
    // succeeds only if the limit ends the sending.
    ASSERT_TRUE(waitUntil([&] { return !report->isSending(); }, 2s)) << "the limit ends the wait";
    EXPECT_TRUE(navigator->snackbar()->isShowing());
    EXPECT_TRUE(reports().isEmpty());
    // Puts the fixture's store back, so that the hanging one does not stay registered after the
    // test.
    PlatformRegistry::instance().set<SecureKeyStore>(storage.keyStore);
}

TEST_F(ProblemHelpTest, ClosingThePageWhileSendingShowsNothing)
{
    FakeResponse slow = FakeResponse::json(R"({"success":true})");
    slow.delayMs = 300;
    answer(slow);
    ProblemReportScreen *report = openReport();
    report->field()->setPlainText(QStringLiteral("Die Benachrichtigungen kommen doppelt an."));
    report->submit();
    // The page is closed before the answer can arrive, yet the request must still reach the
    // backend.
    navigator->pop();
    ASSERT_TRUE(waitUntil([&] { return reports().size() == 1; }));
    // Twice the delay of the answer, so by the end it has come in with no page left to receive it.
    // A dialog or notice would be visible by then.
    spinFor(600ms);
    EXPECT_EQ(navigator->top(), help);
    EXPECT_FALSE(navigator->snackbar()->isShowing());
}

// The white texts of both pages stand on the brand blue, not on the window's near-white.
TEST_F(ProblemHelpTest, BothPagesShowTheirTextsOnTheBrandBlue)
{
    const auto blueUnderTheColumn = [this](QWidget *page) {
        // Lets pending layout and paint events run first, as a page that was just opened may not
        // have its final size yet.
        QCoreApplication::processEvents();
        const QImage shot = window.grab().toImage();
        // The column's margin beside the cards, half way down the page.
        const QPoint margin = page->mapTo(&window, QPoint(8, page->height() / 2));
        const QColor ground = shot.pixelColor(margin);
        // Tests for a dark blue without fixing the exact shade. A near-white such as 250, 250, 250
        // fails both checks: blue is no higher than red, and the lightness of 250 is above 160.
        EXPECT_GT(ground.blue(), ground.red() + 80) << ground.name().toStdString();
        EXPECT_LT(ground.lightness(), 160) << ground.name().toStdString();
    };
    blueUnderTheColumn(help);
    ProblemReportScreen *report = openReport();
    ASSERT_NE(report, nullptr);
    blueUnderTheColumn(report);
}
