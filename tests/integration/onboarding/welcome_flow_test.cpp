// The first pages with the real key store and preferences against the fake backend: the
// language choice of a first start, the welcome page that follows, and the silent sign-in of a
// later start.
#include "app/mitglied_app.h"
#include "fake_backend.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/onboarding/language_selection_screen.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/language_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "services/wizard/wizard_service.h"
#include "support/backend_environment.h"
#include "support/fake_device_platform.h"
#include "support/run_task.h"
#include "widgets/assistant/tovik_option_button.h"
#include "widgets/assistant/tovik_welcome.h"
#include "widgets/kit/navigator.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"
#include "widgets/onboarding/language_card.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

class WelcomeFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        auto &registry = PlatformRegistry::instance();
        registry.set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        registry.set<PreferencesStore>(std::make_shared<LinuxPreferencesStore>());
        ApiService::resetForTests();
        WizardService::resetForTests();
        LanguageService::instance().resetForTests();
    }
    void TearDown() override
    {
        ApiService::resetForTests();
        WizardService::resetForTests();
        LanguageService::instance().resetForTests();
        PlatformRegistry::instance().remove<SecureKeyStore>();
        PlatformRegistry::instance().remove<PreferencesStore>();
        environment.reset();
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
};

TEST_F(WelcomeFlowTest, FirstStartChoosesALanguageAndALaterStartSignsInSilently)
{
    backend.setRoute("POST", "/api/public/wizard/check_status.php",
                     FakeResponse::json(R"({"success":true,"status":"active"})"));

    // First start: nothing stored, the language grid.
    runTask(LanguageService::instance().load());
    {
        MitgliedApp root;
        root.resize(420, 800);
        root.show();
        auto *choice = qobject_cast<LanguageSelectionScreen *>(root.navigator()->top());
        ASSERT_NE(choice, nullptr);
        ASSERT_EQ(choice->cards().size(), 28);
        QTest::mouseClick(choice->cards().at(18), Qt::LeftButton); // Română
        ASSERT_TRUE(waitUntil(
            [&] { return qobject_cast<WelcomeScreen *>(root.navigator()->top()) != nullptr; }));
        auto *welcome = qobject_cast<WelcomeScreen *>(root.navigator()->top());
        // The consent question of a first start holds the splash until it is answered.
        ASSERT_TRUE(waitUntil(
            [&] {
                return qobject_cast<DiagnosticConsentDialog *>(root.navigator()->top()) != nullptr;
            },
            20s));
        EXPECT_TRUE(welcome->isShowingSplash());
        EXPECT_TRUE(backend.requests().isEmpty());
        qobject_cast<DiagnosticConsentDialog *>(root.navigator()->top())->noOption()->click();
        ASSERT_TRUE(waitUntil([&] { return !welcome->isShowingSplash(); }, 20s));
        // No member number remembered: no sign-in, the assistant with its four choices.
        EXPECT_TRUE(backend.requestsTo("/api/auth/login_request.php").isEmpty());
        EXPECT_EQ(backend.requestsTo("/api/public/wizard/check_status.php").size(), 1);
        ASSERT_EQ(welcome->tovik()->options().size(), 4);
        EXPECT_EQ(welcome->tovik()->askLabel()->text(), QStringLiteral("Cu ce te pot ajuta?"));
    }
    // The applicant id went to the key store with the first probe.
    const auto applicantId = runTask(secureStorage.read(SecureKeys::wizardAnonymousId));
    ASSERT_TRUE(applicantId.has_value());
    EXPECT_EQ(applicantId->size(), 32);

    // A later start, after a sign-in on the login page remembered the member number.
    runTask(secureStorage.write(SecureKeys::approvalMitgliedernummer, QStringLiteral("M12345")));
    backend.setRoute("POST", "/api/auth/login_request.php",
                     FakeResponse::json(R"({"success":true,"data":{"auto_approved":true,
                         "token":"at-77","refresh_token":"rt-77",
                         "user":{"name":"Erika Muster","mitgliedernummer":"M12345",
                                 "email":"erika@example.org","status":"active"}}})"));
    LanguageService::instance().resetForTests();
    ApiService::resetForTests();
    WizardService::resetForTests();
    runTask(LanguageService::instance().load());
    EXPECT_EQ(LanguageService::instance().currentCode(), QStringLiteral("ro"));
    MitgliedApp next;
    next.resize(420, 800);
    next.show();
    ASSERT_NE(qobject_cast<WelcomeScreen *>(next.navigator()->top()), nullptr);
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<MitgliedDashboard *>(next.navigator()->top()) != nullptr; },
        20s));
    auto *dashboard = qobject_cast<MitgliedDashboard *>(next.navigator()->top());
    EXPECT_EQ(dashboard->session().name(), QStringLiteral("Erika Muster"));
    EXPECT_EQ(next.navigator()->depth(), 1);
    EXPECT_EQ(runTask(secureStorage.read(SecureKeys::accessToken)), QStringLiteral("at-77"));
    EXPECT_EQ(runTask(secureStorage.read(SecureKeys::refreshToken)), QStringLiteral("rt-77"));
    // The same applicant id was sent again.
    const auto probes = backend.requestsTo("/api/public/wizard/check_status.php");
    ASSERT_FALSE(probes.isEmpty());
    EXPECT_TRUE(probes.first().body.contains(applicantId->toUtf8()));
}

TEST_F(WelcomeFlowTest, ASignedInStartChecksTheDeviceThenSignsInThenShowsTheDashboard)
{
    // An earlier start: the device registered, the member signed in and remembered, German
    // chosen and the diagnostics question answered.
    FakeDevicePlatform platform;
    for (const auto &[key, value] :
         {std::pair{SecureKeys::deviceKey, QStringLiteral("dk-1")},
          std::pair{SecureKeys::deviceId, QStringLiteral("device-1")},
          std::pair{SecureKeys::approvalMitgliedernummer, QStringLiteral("M12345")},
          std::pair{SecureKeys::accessToken, QStringLiteral("at-old")},
          std::pair{SecureKeys::refreshToken, QStringLiteral("rt-old")}}) {
        runTask(secureStorage.write(key, value));
    }
    LinuxPreferencesStore preferences;
    runTask(preferences.setString(PreferenceKeys::appLocale, QStringLiteral("de")));
    runTask(preferences.setBool(PreferenceKeys::diagnosticAsked, true));
    backend.setRoute("POST", "/api/device/validate.php", FakeResponse::json(R"({"success":true})"));
    backend.setRoute("POST", "/api/auth/login_request.php",
                     FakeResponse::json(R"({"success":true,"data":{"auto_approved":true,
                         "token":"at-new","refresh_token":"rt-new",
                         "user":{"name":"Erika Muster","mitgliedernummer":"M12345",
                                 "email":"erika@example.org","status":"active"}}})"));
    backend.setRoute("POST", "/api/public/wizard/check_status.php",
                     FakeResponse::json(R"({"success":true,"status":"active"})"));

    // The start-up step: the device check, then the stored tokens.
    DeviceKeyService::resetForTests();
    DeviceKeyService::instance().setBatteryTimingForTests(200ms, 20ms);
    EXPECT_TRUE(runTask(ApiService::instance().initialize(), 20s));
    EXPECT_EQ(ApiService::instance().accessToken(), QStringLiteral("at-old"));
    runTask(LanguageService::instance().load());

    MitgliedApp root;
    root.resize(420, 800);
    QStringList sentWhenShown;
    std::optional<QString> tokenWhenShown;
    QObject::connect(root.navigator(), &Navigator::stackChanged, root.navigator(), [&] {
        if (!sentWhenShown.isEmpty()
            || !qobject_cast<MitgliedDashboard *>(root.navigator()->top())) {
            return;
        }
        tokenWhenShown = ApiService::instance().accessToken();
        for (const RecordedRequest &request : backend.requests())
            sentWhenShown << request.path;
    });
    root.show();
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<MitgliedDashboard *>(root.navigator()->top()) != nullptr; },
        20s));
    // The backend saw the device check, then the sign-in and nothing else before the dashboard;
    // the dashboard came once the new tokens were stored.
    EXPECT_EQ(sentWhenShown.join(QStringLiteral(", ")).toStdString(),
              "/api/device/validate.php, /api/auth/login_request.php");
    EXPECT_EQ(tokenWhenShown, QStringLiteral("at-new"));
    EXPECT_EQ(runTask(secureStorage.read(SecureKeys::accessToken)), QStringLiteral("at-new"));
    EXPECT_EQ(runTask(secureStorage.read(SecureKeys::refreshToken)), QStringLiteral("rt-new"));
    const QList<RecordedRequest> requests = backend.requests();
    ASSERT_GE(requests.size(), 2);
    // Each on its own client's connection, opened ahead of it.
    EXPECT_NE(requests.at(0).connection, requests.at(1).connection);
    DeviceKeyService::resetForTests();
}
