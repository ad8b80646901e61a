#include "support/fake_login_api.h"
#include "support/fake_storage.h"
#include "support/keyboard_walk.h"
#include "support/manual_timers.h"
#include "support/navigator_window.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/signin/login_page.h"
#include "services/api/login_api.h"
#include "services/core/secure_storage.h"
#include "services/net/network_error.h"
#include "services/session/signed_in_session.h"
#include "widgets/assistant/tovik_login_coach.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/theme.h"
#include "widgets/signin/approval_waiting_dialog.h"
#include "widgets/signin/login_tab.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using Json = LoginApi::Json;

class LoginPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        navigator = showNavigator(*window, {480, 800}, new Page());
    }
    void TearDown() override { window.reset(); }

    LoginPage *open()
    {
        page = new LoginPage();
        navigator->push(page);
        timers.advance(0ms);
        return page;
    }

    void typeAndSubmit(const QString &digits = QStringLiteral("12345"))
    {
        page->loginTab()->digitsField()->setText(digits);
        page->loginTab()->submit();
        timers.advance(0ms);
    }

    QStringList writtenKeys() const
    {
        QStringList keys;
        for (const auto &call : storage.keyStore->calls) {
            if (call.operation == QLatin1String("write"))
                keys.append(call.key);
        }
        return keys;
    }

    ApprovalWaitingDialog *openDialog() const
    {
        return qobject_cast<ApprovalWaitingDialog *>(navigator->top());
    }

    static Json autoApproved(Json user, std::optional<std::string> token = "access-1")
    {
        Json data = {{"auto_approved", true}};
        if (token)
            data["token"] = *token;
        if (!user.is_null())
            data["user"] = std::move(user);
        return Json{{"success", true}, {"data", data}};
    }

    ScopedCatalogue catalogue;
    FakeStorage storage;
    ManualTimers timers;
    FakeLoginApi login;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<LoginPage> page;
};

TEST_F(LoginPageTest, ARememberedNumberSignsInWithoutAButtonPress)
{
    open();
    EXPECT_TRUE(login.requested.isEmpty()) << "nothing remembered, nothing sent";
    page.clear();
    navigator->pop();

    storage.keyStore->items.insert(QStringLiteral("approval_mitgliedernummer"),
                                   QStringLiteral("M12345"));
    open();
    EXPECT_EQ(login.requested, QStringList{"M12345"});
}

TEST_F(LoginPageTest, AnUnreadableKeyStoreSendsNothingAndLeavesTheFormQuiet)
{
    storage.keyStore->items.insert(QStringLiteral("approval_mitgliedernummer"),
                                   QStringLiteral("M12345"));
    storage.keyStore->readFailure = KeyStoreError::Kind::Locked;
    open();
    EXPECT_TRUE(login.requested.isEmpty());
    EXPECT_FALSE(page->errorMessage().has_value());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(navigator->top(), page.data());
}

TEST_F(LoginPageTest, AnAtOnceApprovalStoresTokensFirstThenTheNumberAndOpensTheDashboard)
{
    login.loginAnswer = autoApproved({{"name", "Anna Beispiel"}, {"mitgliedernummer", "m12345"}});
    open();
    typeAndSubmit();
    EXPECT_EQ(login.requested, QStringList{"M12345"});
    EXPECT_EQ(writtenKeys(),
              (QStringList{"access_token", "refresh_token", "approval_mitgliedernummer"}));
    EXPECT_EQ(storage.keyStore->items.value("access_token"), QStringLiteral("access-1"));
    EXPECT_EQ(storage.keyStore->items.value("refresh_token"), QString());
    // The number as typed, not the server's spelling.
    EXPECT_EQ(storage.keyStore->items.value("approval_mitgliedernummer"), QStringLiteral("M12345"));

    // The button keeps its spinner while the coach names the member.
    EXPECT_TRUE(page->loginTab()->isLoading());
    EXPECT_EQ(page->coach()->message(), catalogue.texts()->tovikLoginFoundNamed("Anna"));
    timers.advance(699ms);
    EXPECT_EQ(navigator->top(), page.data());
    timers.advance(1ms);

    ASSERT_EQ(navigator->depth(), 1);
    auto *dashboard = qobject_cast<MitgliedDashboard *>(navigator->top());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->session().name(), QStringLiteral("Anna Beispiel"));
    EXPECT_EQ(dashboard->session().mitgliedernummer(), QStringLiteral("m12345"));
    EXPECT_EQ(dashboard->session().email(), QString());
    EXPECT_EQ(dashboard->session().status(), QStringLiteral("active"));
    EXPECT_FALSE(navigator->maybePop()) << "no way back to the sign-in";
}

TEST_F(LoginPageTest, AnswersThatCannotSignInShowTheirErrorAndStoreNothing)
{
    const Json user = {{"name", "Anna"}, {"mitgliedernummer", "M12345"}};
    const QString unexpected = catalogue.texts()->errorUnexpected();
    struct Case
    {
        const char *name;
        Json answer;
        QString error;
    };
    const Case cases[] = {
        {"refused with message",
         {{"success", false}, {"message", "Mitglied gesperrt"}},
         QStringLiteral("Mitglied gesperrt")},
        {"refused without message",
         {{"success", false}},
         QStringLiteral("Anmeldung fehlgeschlagen")},
        {"request failed",
         {{"success", false}, {"message", "Request failed"}},
         QStringLiteral("Request failed")},
        {"approved without user", autoApproved(Json()), QStringLiteral("Login-Fehler")},
        {"approved without token", autoApproved(user, std::nullopt),
         QStringLiteral("Login-Fehler")},
        {"approved with an empty token", autoApproved(user, ""), QStringLiteral("Login-Fehler")},
        {"user without member number", autoApproved(Json{{"name", "Anna"}}),
         QStringLiteral("Login-Fehler")},
        {"pending without request token",
         {{"success", true}, {"data", {{"member_name", "Anna"}}}},
         unexpected},
    };
    open();
    for (const Case &c : cases) {
        login.loginAnswer = c.answer;
        typeAndSubmit();
        EXPECT_EQ(page->errorMessage().value_or("(none)"), c.error) << c.name;
        EXPECT_EQ(page->loginTab()->shownErrorMessage(), c.error) << c.name;
        EXPECT_FALSE(page->isLoading()) << c.name;
        EXPECT_EQ(page->coach()->message(), catalogue.texts()->tovikLoginError()) << c.name;
        EXPECT_EQ(navigator->top(), page.data()) << c.name;
    }
    EXPECT_TRUE(writtenKeys().isEmpty());
}

TEST_F(LoginPageTest, ARequestWithoutAnswerSaysWhetherItTimedOut)
{
    const struct
    {
        const char *name;
        NetworkError failure;
        QString error;
    } cases[] = {
        {"no answer in time",
         NetworkError::timedOut(30s, QUrl("https://127.0.0.1:9/api/auth/login_request.php")),
         catalogue.texts()->errorTimeout()},
        {"refused", NetworkError(NetworkError::Kind::Socket, QStringLiteral("Connection refused")),
         QStringLiteral("Request failed")},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        login.requestFailure = std::make_exception_ptr(c.failure);
        typeAndSubmit();
        EXPECT_EQ(page->errorMessage(), c.error);
        EXPECT_FALSE(page->isLoading());
    }
    EXPECT_TRUE(writtenKeys().isEmpty());
}

TEST_F(LoginPageTest, AFailureAfterTheTokensWereStoredRemovesThemAgain)
{
    const Json user = {{"name", "Anna"}, {"mitgliedernummer", "M12345"}};
    const Json approved = {{"success", true},
                           {"data",
                            {{"status", "approved"},
                             {"user", user},
                             {"token", "access-2"},
                             {"refresh_token", "refresh-2"},
                             {"approval_token", "approval-2"}}}};
    const struct
    {
        const char *name;
        bool board;
        QString failingKey;
    } cases[] = {
        {"at once, the number", false, QStringLiteral("approval_mitgliedernummer")},
        {"board, the approval token", true, QStringLiteral("approval_token")},
        {"board, the number", true, QStringLiteral("approval_mitgliedernummer")},
        {"board, the refresh token", true, QStringLiteral("refresh_token")},
    };
    open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storage.keyStore->items.clear();
        storage.keyStore->failingWriteKeys = {c.failingKey};
        if (c.board) {
            login.loginAnswer = Json{{"success", true}, {"data", {{"request_token", "req-9"}}}};
            login.checkAnswers = {approved};
            typeAndSubmit();
            timers.advance(3s + 1400ms);
        } else {
            login.loginAnswer = autoApproved(user);
            typeAndSubmit();
        }
        EXPECT_TRUE(storage.keyStore->items.isEmpty())
            << storage.keyStore->items.keys().join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(page->errorMessage().has_value());
        EXPECT_FALSE(page->isLoading());
        timers.advance(2s);
        EXPECT_EQ(navigator->top(), page.data());
    }
}

TEST_F(LoginPageTest, AKeyStoreFailureLeavesNoRememberedNumber)
{
    login.loginAnswer = autoApproved({{"name", "Anna"}, {"mitgliedernummer", "M12345"}});
    storage.keyStore->writeFailure = KeyStoreError::Kind::Locked;
    open();
    typeAndSubmit();
    EXPECT_EQ(writtenKeys(), QStringList{"access_token"});
    EXPECT_FALSE(storage.keyStore->items.contains("approval_mitgliedernummer"));
    ASSERT_TRUE(page->errorMessage().has_value());
    EXPECT_FALSE(page->isLoading());
    timers.advance(2s);
    EXPECT_EQ(navigator->top(), page.data());
}

TEST_F(LoginPageTest, APendingRequestWaitsInTheApprovalDialog)
{
    login.loginAnswer =
        Json{{"success", true},
             {"data", {{"request_token", "req-9"}, {"member_name", "Anna Beispiel"}}}};
    open();
    typeAndSubmit();
    ApprovalWaitingDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(dialog->greeting(), catalogue.texts()->tovikApprovalGreeting("Anna"));
    timers.advance(3s);
    EXPECT_EQ(login.checked, QStringList{"req-9"});
    dialog->closeByButton();
    EXPECT_EQ(navigator->top(), page.data());
    EXPECT_FALSE(page->errorMessage().has_value());

    // Without a member name the dialog greets with the typed number.
    login.loginAnswer = Json{{"success", true}, {"request_token", "req-10"}};
    typeAndSubmit(QStringLiteral("54321"));
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->greeting(), catalogue.texts()->tovikApprovalGreeting("M54321"));
}

TEST_F(LoginPageTest, ABoardApprovalStoresEverythingAndOpensTheDashboard)
{
    login.loginAnswer = Json{{"success", true}, {"data", {{"request_token", "req-9"}}}};
    login.checkAnswers = {Json{{"success", true},
                               {"data",
                                {{"status", "approved"},
                                 {"user",
                                  {{"name", "Anna Beispiel"},
                                   {"mitgliedernummer", "M12345"},
                                   {"email", "anna@example.org"},
                                   {"status", "trial"}}},
                                 {"token", "access-2"},
                                 {"refresh_token", "refresh-2"},
                                 {"approval_token", "approval-2"}}}}};
    open();
    typeAndSubmit();
    timers.advance(3s);
    timers.advance(1400ms);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(writtenKeys(), (QStringList{"access_token", "refresh_token", "approval_token",
                                          "approval_mitgliedernummer"}));
    EXPECT_EQ(storage.keyStore->items.value("refresh_token"), QStringLiteral("refresh-2"));
    EXPECT_EQ(storage.keyStore->items.value("approval_token"), QStringLiteral("approval-2"));
    EXPECT_EQ(page->foundName(), QStringLiteral("Anna"));
    timers.advance(700ms);
    ASSERT_EQ(navigator->depth(), 1);
    auto *dashboard = qobject_cast<MitgliedDashboard *>(navigator->top());
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->session().email(), QStringLiteral("anna@example.org"));
    EXPECT_EQ(dashboard->session().status(), QStringLiteral("trial"));
}

TEST_F(LoginPageTest, DenialExpiryAndAnApprovalWithoutUserEndWithTheirMessage)
{
    login.loginAnswer = Json{{"success", true}, {"data", {{"request_token", "req-9"}}}};
    open();

    login.checkAnswers = {Json{{"status", "denied"}}};
    typeAndSubmit();
    timers.advance(3s);
    openDialog()->closeTextButton()->click();
    timers.advance(0ms);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(page->errorMessage(), QStringLiteral("Login-Anfrage wurde abgelehnt."));

    typeAndSubmit();
    EXPECT_FALSE(page->errorMessage().has_value());
    timers.advance(300s);
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(openDialog()->status(), ApprovalWaitingDialog::Status::Expired);
    openDialog()->retryButton()->click();
    timers.advance(0ms);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(page->errorMessage(), QStringLiteral("Anfrage abgelaufen. Bitte erneut versuchen."));
    EXPECT_EQ(login.requested.size(), 2) << "retrying in the dialog sends no new login request";

    login.checkAnswers = {Json{{"status", "approved"}, {"token", "access-3"}}};
    typeAndSubmit();
    timers.advance(3s + 1400ms);
    EXPECT_EQ(page->errorMessage(), QStringLiteral("Login-Fehler"));
    EXPECT_TRUE(writtenKeys().isEmpty());
    timers.advance(2s);
    EXPECT_EQ(navigator->top(), page.data());
}

TEST_F(LoginPageTest, EnterSignsInWhenTheNumberIsCompleteAndShowsTheHintWhenNot)
{
    open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit *digits = page->loginTab()->digitsField();
    digits->setFocus();
    QTest::keyClicks(digits, QStringLiteral("1234"));
    QTest::keyClick(digits, Qt::Key_Return);
    timers.advance(0ms);
    EXPECT_TRUE(login.requested.isEmpty());
    EXPECT_EQ(page->loginTab()->digitsError(), catalogue.texts()->memberNumberHint());

    // The fifth digit takes the focus away from the field; Enter still signs in.
    QTest::keyClicks(digits, QStringLiteral("5"));
    EXPECT_FALSE(digits->hasFocus());
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window.get(), Qt::Key_Enter);
    timers.advance(0ms);
    EXPECT_EQ(login.requested, QStringList{"M12345"});

    // Not through the approval dialog that lies above the page.
    login.loginAnswer = Json{{"success", true}, {"data", {{"request_token", "req-9"}}}};
    page->loginTab()->submit();
    timers.advance(0ms);
    ASSERT_NE(openDialog(), nullptr);
    QTest::keyClick(openDialog(), Qt::Key_Return);
    timers.advance(0ms);
    EXPECT_EQ(login.requested.size(), 2);
}

TEST_F(LoginPageTest, AfterAnAttemptTheFocusIsBackInTheNumberAndOnlyFreshMarksShow)
{
    login.loginAnswer = Json{{"success", false}, {"message", "Mitglied nicht gefunden"}};
    open();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    typeAndSubmit();
    ASSERT_EQ(page->errorMessage(), QStringLiteral("Mitglied nicht gefunden"));
    QLineEdit *digits = page->loginTab()->digitsField();
    EXPECT_TRUE(digits->hasFocus()) << "not the footer's first link";
    EXPECT_EQ(digits->selectedText(), QStringLiteral("12345"));

    // A new check that finds the number incomplete: its hint, without the old server error.
    digits->setText(QStringLiteral("123"));
    page->loginTab()->submit();
    EXPECT_FALSE(page->errorMessage().has_value());
    EXPECT_TRUE(page->loginTab()->shownErrorMessage().isEmpty());
    EXPECT_EQ(page->loginTab()->digitsError(), catalogue.texts()->memberNumberHint());
}

TEST_F(LoginPageTest, TheForgottenNumberPanelKeepsItsRoomSoTheFormStays)
{
    open();
    QCoreApplication::processEvents();
    QPushButton *button = page->loginTab()->loginButton();
    const QPoint before = button->mapTo(page.data(), QPoint(0, 0));
    ASSERT_FALSE(page->coach()->isForgotRevealed());
    timers.advance(8s);
    ASSERT_TRUE(page->coach()->isForgotRevealed());
    QCoreApplication::processEvents();
    EXPECT_EQ(button->mapTo(page.data(), QPoint(0, 0)), before);
}

TEST_F(LoginPageTest, ALanguageSwitchTranslatesTheOpenPageAndDialogInPlace)
{
    login.loginAnswer = Json{{"success", true}, {"data", {{"request_token", "req-9"}}}};
    open();
    typeAndSubmit();
    ASSERT_NE(openDialog(), nullptr);

    ScopedCatalogue english(QStringLiteral("en"));
    LanguageSwitch::retranslateTree(window.get());
    EXPECT_EQ(page->loginTab()->loginButton()->text(), english.texts()->login());
    EXPECT_EQ(openDialog()->bodyLines().value(0), english.texts()->tovikApprovalGladToSeeYou());
    EXPECT_EQ(page->loginTab()->digitsField()->text(), QStringLiteral("12345"))
        << "typed input survives";
}

TEST_F(LoginPageTest, WhileItChecksTheFocusWaitsInTheDigitsNeverOnTheImprint)
{
    login.loginAnswer = Json{{"success", false}, {"message", "Mitglied nicht gefunden"}};
    open();
    ASSERT_TRUE(KeyboardWalk::activate(window.get()));
    QLineEdit *digits = page->loginTab()->digitsField();
    digits->setFocus(Qt::TabFocusReason);
    // The fifth digit hands the focus on to the button, where Space signs in.
    QTest::keyClicks(digits, QStringLiteral("12345"));
    QPushButton *button = page->loginTab()->loginButton();
    ASSERT_TRUE(button->hasFocus());
    login.requestGate.close();
    QTest::keyClick(button, Qt::Key_Space);
    ASSERT_EQ(login.requested, QStringList{"M12345"});
    EXPECT_FALSE(button->isEnabled()) << "disabled while the check runs";
    EXPECT_EQ(QApplication::focusWidget(), digits);
    // Space there does not open a legal page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(navigator->top(), page.data());

    login.requestGate.open();
    timers.advance(0ms);
    ASSERT_EQ(page->errorMessage(), QStringLiteral("Mitglied nicht gefunden"));
    EXPECT_EQ(QApplication::focusWidget(), digits);
    EXPECT_TRUE(button->isEnabled());
}

// Every control of the page shows where the keyboard is, and Tab and Space alone sign in.
TEST_F(LoginPageTest, TabAndSpaceAloneSignInAndEveryControlShowsItsFocus)
{
    Theme::apply();
    login.loginAnswer = autoApproved({{"name", "Anna Beispiel"}, {"mitgliedernummer", "M12345"}});
    open();
    ASSERT_TRUE(KeyboardWalk::activate(window.get()));
    const QList<QWidget *> chain = KeyboardWalk::tabChain(window.get());
    ASSERT_GE(chain.size(), 6) << "back, letter, digits, button and the footer's links";
    for (QWidget *control : chain) {
        SCOPED_TRACE(control->metaObject()->className()
                     + (" " + control->objectName()).toStdString() + " "
                     + control->accessibleName().toStdString());
        EXPECT_EQ(qobject_cast<QAbstractScrollArea *>(control), nullptr);
        EXPECT_GE(KeyboardWalk::markPixels(window.get(), control),
                  KeyboardWalk::perimeter(control));
    }

    // From the start of the page: Tab to the digits, the number, and Space on the button.
    QLineEdit *digits = page->loginTab()->digitsField();
    for (int press = 0; press < 20 && QApplication::focusWidget() != digits; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), digits);
    QTest::keyClicks(digits, QStringLiteral("12345"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(login.requested, QStringList{"M12345"});
    timers.advance(700ms);
    EXPECT_NE(qobject_cast<MitgliedDashboard *>(navigator->top()), nullptr);
}
