#include "demo_members.h"
#include "fake_backend.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/signin/login_page.h"
#include "services/api/api_service.h"
#include "services/api/login_api.h"
#include "services/core/app_settings.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/signin/approval_waiting_dialog.h"
#include "widgets/signin/login_tab.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
const QString kLoginPath = QStringLiteral("/api/auth/login_request.php");
const QString kCheckPath = QStringLiteral("/api/auth/check_approval.php");
} // namespace

// The member sign-in through the REST client against the fake backend over TLS, with the
// Secret Service of the private session; the page's and the dialog's timers run on a virtual
// clock.
class LoginFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        PlatformRegistry::instance().set<PreferencesStore>(
            std::make_shared<LinuxPreferencesStore>());
        for (const auto &key : storedKeys())
            runTask(secureStorage.remove(key), 20s);
        // The REST client with a fresh connection for the test's trust settings, and a closed
        // breaker.
        NetworkResilience::resetForTests();
        ApiService::resetForTests();

        window = std::make_unique<QWidget>();
        navigator = new Navigator(window.get());
        window->resize(480, 800);
        navigator->resize(480, 800);
        navigator->push(new Page());
        page = new LoginPage();
        navigator->push(page);
        window->show();
        timers.advance(0ms);
    }

    void TearDown() override
    {
        window.reset();
        ApiService::resetForTests();
        NetworkResilience::resetForTests();
        for (const auto &key : storedKeys())
            runTask(secureStorage.remove(key), 20s);
        PlatformRegistry::instance().remove<SecureKeyStore>();
        PlatformRegistry::instance().remove<PreferencesStore>();
        environment.reset();
    }

    static QList<QString> storedKeys()
    {
        return {SecureKeys::accessToken, SecureKeys::refreshToken, SecureKeys::approvalToken,
                SecureKeys::approvalMitgliedernummer};
    }

    static std::optional<QString> stored(const QString &key)
    {
        return runTask(secureStorage.read(key), 20s);
    }

    void signIn(const QString &digits = QStringLiteral("12345"))
    {
        page->loginTab()->digitsField()->setText(digits);
        page->loginTab()->submit();
    }

    // Lets virtual time pass in small steps while real answers arrive, until the condition
    // holds or the virtual limit is reached.
    bool driveUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit)
    {
        for (auto passed = 0ms; passed <= limit; passed += 250ms) {
            if (waitUntil(condition, 30ms))
                return true;
            timers.advance(250ms);
        }
        return condition();
    }

    ApprovalWaitingDialog *dialog() const
    {
        return qobject_cast<ApprovalWaitingDialog *>(navigator->top());
    }
    MitgliedDashboard *dashboard() const
    {
        return qobject_cast<MitgliedDashboard *>(navigator->top());
    }

    static LoginApi::Json approvedUser()
    {
        return {{"name", "Anna Beispiel"},
                {"mitgliedernummer", "M12345"},
                {"email", "anna@example.org"},
                {"status", "active"}};
    }

    ScopedCatalogue catalogue;
    ManualTimers timers;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    QPointer<LoginPage> page;
};

TEST_F(LoginFlowTest, AnAtOnceApprovalSignsInAndIsRememberedInTheSecretService)
{
    backend.setRoute("POST", kLoginPath,
                     FakeResponse::json(LoginApi::Json{{"success", true},
                                                       {"data",
                                                        {{"auto_approved", true},
                                                         {"token", "access-it"},
                                                         {"refresh_token", "refresh-it"},
                                                         {"user", approvedUser()}}}}
                                            .dump()
                                            .c_str()));
    signIn();
    ASSERT_TRUE(driveUntil([&] { return dashboard() != nullptr; }, 5s));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(dashboard()->session().email(), QStringLiteral("anna@example.org"));

    const auto requests = backend.requestsTo(kLoginPath);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(LoginApi::Json::parse(requests.first().body.toStdString())["mitgliedernummer"],
              "M12345");
    EXPECT_EQ(stored(SecureKeys::accessToken), QStringLiteral("access-it"));
    EXPECT_EQ(stored(SecureKeys::refreshToken), QStringLiteral("refresh-it"));
    EXPECT_EQ(stored(SecureKeys::approvalMitgliedernummer), QStringLiteral("M12345"));
}

TEST_F(LoginFlowTest, ABoardApprovalAfterSomeChecksSignsIn)
{
    backend.setRoute("POST", kLoginPath,
                     FakeResponse::json(R"({"success":true,"data":{"request_token":"req-it",)"
                                        R"("member_name":"Anna Beispiel",)"
                                        R"("expires_at":"2026-12-15 10:05:00"}})"));
    // A failing check and a pending one change nothing; then the board approves.
    FakeResponse broken = FakeResponse::json("<html>Wartung</html>", 500);
    broken.contentType = "text/html";
    backend.enqueue("POST", kCheckPath, broken);
    backend.enqueue("POST", kCheckPath,
                    FakeResponse::json(R"({"success":true,"status":"pending"})"));
    backend.setRoute("POST", kCheckPath,
                     FakeResponse::json(LoginApi::Json{{"success", true},
                                                       {"data",
                                                        {{"status", "approved"},
                                                         {"user", approvedUser()},
                                                         {"token", "access-board"},
                                                         {"approval_token", "approval-it"}}}}
                                            .dump()
                                            .c_str()));
    signIn();
    ASSERT_TRUE(driveUntil([&] { return dialog() != nullptr; }, 2s));
    ASSERT_TRUE(driveUntil([&] { return dashboard() != nullptr; }, 30s));
    EXPECT_EQ(backend.requestsTo(kCheckPath).size(), 3);
    EXPECT_EQ(LoginApi::Json::parse(backend.requestsTo(kCheckPath).first().body.toStdString()),
              (LoginApi::Json{{"request_token", "req-it"}}));
    EXPECT_EQ(stored(SecureKeys::accessToken), QStringLiteral("access-board"));
    EXPECT_EQ(stored(SecureKeys::refreshToken), QString());
    EXPECT_EQ(stored(SecureKeys::approvalToken), QStringLiteral("approval-it"));
    EXPECT_EQ(stored(SecureKeys::approvalMitgliedernummer), QStringLiteral("M12345"));
}

TEST_F(LoginFlowTest, DenialAndExpiryByTheServerEndWithTheirMessage)
{
    backend.setRoute("POST", kLoginPath,
                     FakeResponse::json(R"({"success":true,"request_token":"req-it"})"));
    struct Case
    {
        const char *status;
        QString message;
    };
    const Case cases[] = {
        {"denied", QStringLiteral("Login-Anfrage wurde abgelehnt.")},
        {"expired", QStringLiteral("Anfrage abgelaufen. Bitte erneut versuchen.")},
    };
    for (const Case &c : cases) {
        backend.setRoute(
            "POST", kCheckPath,
            FakeResponse::json(QByteArray(R"({"success":true,"status":")") + c.status + R"("})"));
        signIn();
        ASSERT_TRUE(driveUntil(
            [&] {
                return dialog() && dialog()->status() != ApprovalWaitingDialog::Status::Waiting;
            },
            10s))
            << c.status;
        dialog()->closeTextButton()->click();
        ASSERT_TRUE(waitUntil([&] { return navigator->top() == page.data(); }, 2s));
        EXPECT_EQ(page->errorMessage(), c.message);
    }
    EXPECT_FALSE(stored(SecureKeys::accessToken).has_value());
    EXPECT_FALSE(stored(SecureKeys::approvalMitgliedernummer).has_value());
}

TEST_F(LoginFlowTest, AFailedLoginRequestIsShownAsSuch)
{
    FakeResponse broken = FakeResponse::json("<html>Bad Gateway</html>", 502);
    broken.contentType = "text/html";
    backend.enqueue("POST", kLoginPath, broken);
    FakeResponse dropped;
    dropped.drop = true;
    backend.enqueue("POST", kLoginPath, dropped);
    backend.setRoute("POST", kLoginPath,
                     FakeResponse::json(R"({"success":false,"message":"Mitglied gesperrt"})", 403));
    for (const QString &expected :
         {QStringLiteral("Request failed"), QStringLiteral("Request failed"),
          QStringLiteral("Mitglied gesperrt")}) {
        signIn();
        ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }, 10s));
        EXPECT_EQ(page->errorMessage(), expected);
    }
    EXPECT_EQ(navigator->top(), page.data());
    EXPECT_FALSE(stored(SecureKeys::approvalMitgliedernummer).has_value());
}

TEST_F(LoginFlowTest, AnUnansweredLoginRequestEndsInTheTimeoutText)
{
    ApiService::instance().setRequestLimitForTests(300ms);
    FakeResponse never = FakeResponse::json(R"({"success":true})");
    never.delayMs = 60000;
    backend.setRoute("POST", kLoginPath, never);
    signIn();
    // The request's limit runs on the app's timers.
    ASSERT_TRUE(driveUntil([&] { return !page->isLoading(); }, 5s));
    EXPECT_EQ(page->errorMessage(), catalogue.texts()->errorTimeout());
    EXPECT_EQ(backend.requestsTo(kLoginPath).size(), 1);
}

TEST_F(LoginFlowTest, TheDemoMembersSignInByTheirRoads)
{
    DemoMembers::install(backend);
    const DemoMembers::Member *atOnce = DemoMembers::find(QStringLiteral("M10001"));
    ASSERT_NE(atOnce, nullptr);
    EXPECT_EQ(atOnce->status, QStringLiteral("neu")) << "the one that reaches the dashboard";

    // Unknown numbers are not found.
    signIn(QStringLiteral("99999"));
    ASSERT_TRUE(waitUntil([&] { return !page->isLoading(); }, 10s));
    EXPECT_EQ(page->errorMessage(), QStringLiteral("Mitgliedsnummer nicht gefunden"));

    // Denied by the board after a few checks.
    signIn(QStringLiteral("10003"));
    ASSERT_TRUE(driveUntil(
        [&] { return dialog() && dialog()->status() == ApprovalWaitingDialog::Status::Denied; },
        20s));
    dialog()->closeTextButton()->click();
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == page.data(); }, 2s));
    EXPECT_EQ(page->errorMessage(), QStringLiteral("Login-Anfrage wurde abgelehnt."));

    // Nobody answers: the five minutes run out.
    signIn(QStringLiteral("10004"));
    ASSERT_TRUE(driveUntil(
        [&] { return dialog() && dialog()->status() == ApprovalWaitingDialog::Status::Expired; },
        310s));
    dialog()->closeTextButton()->click();
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == page.data(); }, 2s));

    // Approved by the board, then approved at once: both reach the dashboard.
    signIn(QStringLiteral("10002"));
    ASSERT_TRUE(driveUntil([&] { return dashboard() != nullptr; }, 30s));
    EXPECT_EQ(dashboard()->session().mitgliedernummer(), QStringLiteral("M10002"));
    EXPECT_EQ(stored(SecureKeys::approvalMitgliedernummer), QStringLiteral("M10002"));

    // A remembered number would sign in by itself: forget it to type the other one.
    runTask(secureStorage.remove(SecureKeys::approvalMitgliedernummer), 20s);
    page = new LoginPage();
    navigator->push(page);
    timers.advance(0ms);
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == page.data(); }, 2s));
    signIn(QStringLiteral("10001"));
    ASSERT_TRUE(driveUntil([&] { return dashboard() != nullptr && navigator->depth() == 1; }, 5s));
    EXPECT_EQ(dashboard()->session().mitgliedernummer(), QStringLiteral("M10001"));
    EXPECT_EQ(dashboard()->session().status(), QStringLiteral("neu"));
}
