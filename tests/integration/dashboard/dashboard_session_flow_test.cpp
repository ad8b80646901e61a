#include "demo_session.h"
#include "fake_backend.h"
#include "fake_chat_server.h"
#include "integration/notification_recorder.h"
#include "plugins/linux_desktop_notifications.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/dashboard_routes.h"
#include "support/fake_app_version.h"
#include "support/fake_welcome_diagnostics.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "support/service_reset.h"

#include "app/member_session_root.h"
#include "l10n/app_localizations.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/onboarding/welcome_screen.h"
#include "screens/signin/login_page.h"
#include "services/api/api_service.h"
#include "services/api/login_api.h"
#include "services/core/device_key_service.h"
#include "services/core/platform_identity.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "widgets/dashboard/mitglied_app_bar.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/signin/login_tab.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace dashboard_session_flow_test {

const QString kManifest = QString::fromLatin1(PlatformIdentity::Update::manifestPath);
const QString kJoin = QStringLiteral(R"({"type":"join","conversation_id":77})");
// How long the release host takes to answer the manifest in the sign-in test.
constexpr std::chrono::milliseconds kManifestDelay{1000};

} // namespace dashboard_session_flow_test

namespace routes = dashboard_routes;
using namespace dashboard_session_flow_test;

// A member's dashboard end to end: the fake backend over TLS with its chat socket, the Secret
// Service and preferences of the private session, and a notification server on its bus. The
// page's timers run on a virtual clock; the answers come over real connections.
class DashboardSessionFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(notifications.start());
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::PinnedAndSystem,
                            QStringLiteral("/"));
        resetAllServices();
        auto &registry = PlatformRegistry::instance();
        registry.set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        preferences = std::make_shared<LinuxPreferencesStore>();
        registry.set<PreferencesStore>(preferences);
        registry.set<DesktopNotifications>(std::make_shared<LinuxDesktopNotifications>());
        registry.set<AppVersion>(std::make_shared<FakeAppVersion>());
        forgetStoredKeys();

        DemoSession::install(backend);
        backend.setRoute("POST", routes::kProfile,
                         FakeResponse::json(R"({"success":true,"beitrag_bezahlt":true,)"
                                            R"("beitrag_jahr":2025,"zahlungstag":"15"})"));
        backend.setRoute("GET", routes::kTermine, FakeResponse::json(routes::termineAnswer(0)));
        backend.setRoute("POST", routes::kValidate, FakeResponse::json(R"({"success":true})"));
        backend.chat().setAuthReply(FakeChatServer::AuthReply::Success);
        timers.pinClock(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        // The footer's silent check of the day has run, so the dashboard's own check is the
        // only one that asks for the release manifest.
        const QString checkedKey = PreferenceKeys::lastUpdateCheck;
        runTask(preferences->setString(checkedKey, QStringLiteral("2025-03-01")), 20s);

        window = std::make_unique<QWidget>();
        navigator = new Navigator(window.get());
        window->resize(480, 800);
        navigator->resize(480, 800);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        spinFor(50ms);
        forgetStoredKeys();
        const QString checkedKey = PreferenceKeys::lastUpdateCheck;
        runTask(preferences->remove(checkedKey), 20s);
        resetAllServices();
        auto &registry = PlatformRegistry::instance();
        registry.remove<SecureKeyStore>();
        registry.remove<PreferencesStore>();
        registry.remove<DesktopNotifications>();
        registry.remove<AppVersion>();
        environment.reset();
    }

    static QList<QString> storedKeys()
    {
        return {SecureKeys::accessToken, SecureKeys::refreshToken, SecureKeys::approvalToken,
                SecureKeys::approvalMitgliedernummer};
    }

    static void forgetStoredKeys()
    {
        for (const auto &key : storedKeys())
            runTask(secureStorage.remove(key), 20s);
    }

    static std::optional<QString> stored(const QString &key)
    {
        return runTask(secureStorage.read(key), 20s);
    }

    // As an approved sign-in leaves the Secret Service, and the dashboard it opens.
    MitgliedDashboard *openSignedIn()
    {
        runTask(secureStorage.write(SecureKeys::accessToken, QStringLiteral("access-it")), 20s);
        runTask(secureStorage.write(SecureKeys::refreshToken, QStringLiteral("refresh-it")), 20s);
        runTask(secureStorage.write(SecureKeys::approvalToken, QStringLiteral("approval-it")), 20s);
        runTask(secureStorage.write(SecureKeys::approvalMitgliedernummer, QStringLiteral("M12345")),
                20s);
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-it"));
        runTask(ApiService::instance().loadTokens(), 20s);
        LoginMember member;
        member.name = QStringLiteral("Anna Beispiel");
        member.mitgliedernummer = QStringLiteral("M12345");
        member.email = QStringLiteral("anna@example.org");
        member.status = QStringLiteral("active");
        return MemberSessionRoot::instance().signIn(*navigator, member);
    }

    // Lets virtual time pass in small steps while real answers arrive, until the condition
    // holds or the virtual limit is reached.
    bool driveUntil(const std::function<bool()> &condition, std::chrono::milliseconds limit,
                    std::chrono::milliseconds step = 250ms)
    {
        for (auto passed = 0ms; passed <= limit; passed += step) {
            if (waitUntil(condition, 30ms))
                return true;
            timers.advance(step);
        }
        return condition();
    }

    qsizetype count(const QString &path) const { return backend.requestsTo(path).size(); }

    // Where the first request to the path stands among all requests, or -1.
    qsizetype firstIndexOf(const QString &path) const
    {
        const auto requests = backend.requests();
        for (qsizetype i = 0; i < requests.size(); ++i)
            if (requests[i].path == path)
                return i;
        return -1;
    }

    MitgliedDashboard *dashboard() const
    {
        return qobject_cast<MitgliedDashboard *>(navigator->top());
    }

    ScopedCatalogue catalogue;
    ManualTimers timers;
    // The consent dialog of a first start is not what these tests look at.
    FakeWelcomeDiagnostics diagnostics;
    NotificationRecorder notifications;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<LinuxPreferencesStore> preferences;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(DashboardSessionFlowTest, SigningInAsM12345OpensTheSessionInItsOrder)
{
    backend.setRoute(
        "POST", routes::kLogin,
        FakeResponse::json(R"({"success":true,"data":{"auto_approved":true,)"
                           R"("token":"access-it","refresh_token":"refresh-it",)"
                           R"("user":{"name":"Anna Beispiel","mitgliedernummer":"M12345",)"
                           R"("email":"anna@example.org","status":"neu"}}})"));
    FakeResponse manifest = FakeResponse::json(R"({"version":"0.0.1","build_number":1,)"
                                               R"("download_url":"https://127.0.0.1/none.dmg"})");
    manifest.delayMs = int(kManifestDelay.count());
    backend.setRoute("GET", kManifest, manifest);
    navigator->push(new Page());
    auto *login = new LoginPage();
    navigator->push(login);
    timers.advance(0ms);
    login->loginTab()->digitsField()->setText(QStringLiteral("12345"));
    login->loginTab()->submit();
    // Small steps, so the moment the page appears is known to within one.
    ASSERT_TRUE(driveUntil([&] { return dashboard() != nullptr; }, 5s, 20ms));
    const auto shownAt = timers.now();

    // The session's requests and the chat: "auth" first, the join only after start.php.
    ASSERT_TRUE(waitUntil(
        [&] {
            return backend.chat().allFrames().contains(kJoin) && count(routes::kProfile) == 1
                   && count(routes::kTermine) == 1 && count(routes::kHeartbeat) >= 1
                   && count(routes::kTicketPoll) >= 1 && count(routes::kPushToken) >= 1
                   && count(routes::kAccountStatus) == 1;
        },
        10s));
    EXPECT_EQ(firstIndexOf(routes::kLogin), 0);
    EXPECT_EQ(count(routes::kChatStart), 1);
    const QStringList frames = backend.chat().allFrames();
    EXPECT_EQ(FakeChatServer::typeOf(frames.first()), "auth");
    EXPECT_EQ(frames.count(kJoin), 1);
    EXPECT_EQ(dashboard()->session().daysRemaining(), DemoSession::daysRemaining);

    // The release manifest only half a second after the page showed, the log push only once
    // the manifest has been answered.
    EXPECT_EQ(count(kManifest), 0);
    EXPECT_EQ(count(routes::kLogPush), 0);
    ASSERT_TRUE(driveUntil([&] { return count(kManifest) == 1; }, 2s, 20ms));
    EXPECT_GE(timers.now() - shownAt, MitgliedDashboard::updateCheckDelay);
    spinFor(kManifestDelay / 2);
    EXPECT_EQ(count(routes::kLogPush), 0);
    ASSERT_TRUE(waitUntil([&] { return count(routes::kLogPush) == 1; }, 10s));
    EXPECT_GT(firstIndexOf(routes::kLogPush), firstIndexOf(kManifest));
    const QByteArray push = backend.requestsTo(routes::kLogPush).first().body;
    EXPECT_TRUE(push.startsWith(R"({"mitgliedernummer":"M12345",)")) << push.toStdString();
}

TEST_F(DashboardSessionFlowTest, WithEveryAnswerFiveSecondsLateThePagePaintsAndReacts)
{
    for (const auto &[method, path] : {std::pair{"POST", routes::kProfile},
                                       {"GET", routes::kTermine},
                                       {"POST", routes::kHeartbeat},
                                       {"POST", routes::kTicketPoll},
                                       {"GET", routes::kPushToken},
                                       {"POST", routes::kChatStart}}) {
        FakeResponse late = FakeResponse::json(R"({"success":true})");
        late.delayMs = 5000;
        backend.setRoute(method, path, late);
    }
    backend.chat().setAuthReply(FakeChatServer::AuthReply::Success, QString(), 5000);
    MitgliedDashboard *page = openSignedIn();
    ASSERT_TRUE(waitUntil([&] { return count(routes::kProfile) == 1; }, 3s));
    spinFor(100ms);
    EXPECT_TRUE(page->isVisible());
    // Nothing has answered yet.
    EXPECT_EQ(page->session().fee(), SignedInSession::Fee::Loading);

    page->appBar()->button(MitgliedAppBar::Action::Calendar)->click();
    spinFor(20ms);
    EXPECT_EQ(page->selectedSection(), MitgliedDashboard::Appointments);
    EXPECT_EQ(page->sections()->currentIndex(), MitgliedDashboard::Appointments);
    page->appBar()->button(MitgliedAppBar::Action::Home)->click();
    spinFor(20ms);
    EXPECT_EQ(page->selectedSection(), MitgliedDashboard::Overview);
    EXPECT_EQ(page->session().fee(), SignedInSession::Fee::Loading);
}

TEST_F(DashboardSessionFlowTest, OnlyRisingCountsReachTheDesktopAsNewAppointments)
{
    // The first count is the base; 2, 3 and 5 then rise twice above a count above 0, 4 falls.
    for (const int pending : {0, 2, 3, 5, 4})
        backend.enqueue("GET", routes::kTermine,
                        FakeResponse::json(routes::termineAnswer(pending)));
    MitgliedDashboard *page = openSignedIn();
    ASSERT_TRUE(waitUntil([&] { return count(routes::kTermine) == 1; }, 10s));
    for (const int pending : {2, 3, 5, 4}) {
        ASSERT_TRUE(driveUntil([&] { return page->session().pendingTerminCount() == pending; },
                               SignedInSession::terminCountInterval + 5s))
            << pending;
    }
    ASSERT_TRUE(waitUntil([&] { return notifications.calls.size() >= 2; }, 5s));
    spinFor(200ms);
    ASSERT_EQ(notifications.calls.size(), 2);
    const AppLocalizations *texts = catalogue.texts();
    EXPECT_EQ(notifications.calls[0].summary, QStringLiteral("Neue Termine"));
    EXPECT_EQ(notifications.calls[0].body, texts->youHaveNewAppointment());
    EXPECT_EQ(notifications.calls[1].summary, QStringLiteral("Neue Termine"));
    EXPECT_EQ(notifications.calls[1].body, texts->youHaveNewAppointments(2));
}

TEST_F(DashboardSessionFlowTest, LogoutLeavesNothingInTheSecretServiceAndTheNextStartStaysOut)
{
    MitgliedDashboard *page = openSignedIn();
    ASSERT_TRUE(waitUntil([&] { return backend.chat().allFrames().contains(kJoin); }, 10s));
    testing::internal::CaptureStdout();
    page->appBar()->button(MitgliedAppBar::Action::Logout)->click();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WelcomeScreen *>(navigator->top()); }, 20s));
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(waitUntil([&] { return backend.chat().openConnectionCount() == 0; }, 5s));
    for (const auto &key : storedKeys())
        EXPECT_EQ(stored(key), std::nullopt) << key.toStdString();

    // The welcome page looks for a remembered member and finds none: no sign-in goes out.
    auto *welcome = qobject_cast<WelcomeScreen *>(navigator->top());
    ASSERT_TRUE(driveUntil([&] { return !welcome->isChecking(); }, 20s));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Saved mitgliedernummer: none"), std::string::npos) << out;
    EXPECT_EQ(count(routes::kLogin), 0);

    const qsizetype heartbeats = count(routes::kHeartbeat);
    const qsizetype polls = count(routes::kTicketPoll);
    timers.advance(5min);
    spinFor(100ms);
    EXPECT_EQ(count(routes::kHeartbeat), heartbeats);
    EXPECT_EQ(count(routes::kTicketPoll), polls);
}
