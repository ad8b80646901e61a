#include "fake_backend.h"
#include "l10n/localization_scope.h"
#include "screens/dashboard/mitglied_dashboard.h"
#include "screens/help/problem_help_screen.h"
#include "screens/onboarding/webview_screen.h"
#include "screens/onboarding/welcome_screen.h"
#include "screens/signin/login_page.h"
#include "screens/wizard/wizard_final_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/diagnostic_service.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"
#include "services/session/signed_in_session.h"
#include "services/wizard/wizard_service.h"
#include "support/backend_environment.h"
#include "support/fake_app_version.h"
#include "support/fake_storage.h"
#include "support/fake_web_view.h"
#include "support/fake_welcome_diagnostics.h"
#include "support/run_task.h"
#include "utils/clock.h"
#include "widgets/assistant/tovik_option_button.h"
#include "widgets/assistant/tovik_welcome.h"
#include "widgets/kit/language_switch.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/theme.h"
#include "widgets/kit/typewriter_label.h"
#include "widgets/kit/underlined_link.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"
#include <QPushButton>

#include <QCoroTimer>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
const char *const welcomeLoginPath = "/api/auth/login_request.php";
const char *const welcomeProbePath = "/api/public/wizard/check_status.php";
} // namespace

class WelcomeScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        LocalizationScope::instance().install(u"de");
        Clock::setFixed(QDateTime(QDate(2027, 6, 16), QTime(10, 0)));
        NetworkResilience::resetForTests();
        LoggerService::instance().resetForTests();
        DeviceKeyService::resetForTests();
        ApiService::resetForTests();
        WizardService::resetForTests();
        DiagnosticService::resetForTests();
        // The consent question was answered on an earlier start (no diagnostics).
        storage.preferences->values.insert(PreferenceKeys::diagnosticAsked, true);
        PlatformRegistry::instance().set<AppVersion>(version);
        PlatformRegistry::instance().set<WebView>(webView);
        // No application on this device unless a test says otherwise.
        backend.setRoute("POST", welcomeProbePath,
                         FakeResponse::json(R"({"success":true,"status":"active"})"));
        window = std::make_unique<QWidget>();
        navigator = new Navigator(window.get());
        resize(420);
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        DiagnosticService::resetForTests();
        PlatformRegistry::instance().remove<AppVersion>();
        PlatformRegistry::instance().remove<WebView>();
        ApiService::resetForTests();
        WizardService::resetForTests();
        DeviceKeyService::resetForTests();
        LoggerService::instance().resetForTests();
        NetworkResilience::resetForTests();
        Clock::reset();
        environment.reset();
    }

    void resize(int width)
    {
        window->resize(width, 800);
        navigator->resize(width, 800);
    }

    WelcomeScreen *open()
    {
        auto *screen = new WelcomeScreen();
        navigator->replaceAll(screen);
        return screen;
    }

    // Waits until the welcome view is shown or another page replaced the welcome page.
    bool settled(WelcomeScreen *screen)
    {
        QPointer<WelcomeScreen> guard(screen);
        return waitUntil(
            [&] { return !guard || navigator->top() != guard || !guard->isShowingSplash(); });
    }

    void remember(const QString &number)
    {
        storage.keyStore->items.insert(SecureKeys::approvalMitgliedernummer, number);
    }

    void answerLogin(const QByteArray &body, int delayMs = 0)
    {
        FakeResponse response = FakeResponse::json(body);
        response.delayMs = delayMs;
        backend.setRoute("POST", welcomeLoginPath, response);
    }

    void answerProbe(const QByteArray &body)
    {
        backend.setRoute("POST", welcomeProbePath, FakeResponse::json(body));
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    FakeStorage storage;
    std::shared_ptr<FakeAppVersion> version = std::make_shared<FakeAppVersion>();
    std::shared_ptr<FakeWebView> webView = std::make_shared<FakeWebView>();
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
};

TEST_F(WelcomeScreenTest, ConsentComesFirstAndNothingElseHappensUntilItIsAnswered)
{
    // A first start: the consent question was never answered.
    storage.preferences->values.remove(PreferenceKeys::diagnosticAsked);
    remember(QStringLiteral("M12345"));
    WelcomeScreen *screen = open();
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<DiagnosticConsentDialog *>(navigator->top()) != nullptr; }));
    auto *consent = qobject_cast<DiagnosticConsentDialog *>(navigator->top());
    spinFor(300ms);
    // Over the splash, and nothing else happens meanwhile.
    EXPECT_TRUE(screen->isShowingSplash());
    EXPECT_EQ(screen->splashStatusLabel()->text(), QStringLiteral("Wird geladen..."));
    EXPECT_TRUE(storage.keyStore->calls.isEmpty());
    EXPECT_TRUE(backend.requests().isEmpty());
    EXPECT_NE(DiagnosticService::instance().lastScreen(), QStringLiteral("welcome"));

    QTest::mouseClick(consent->noOption(), Qt::LeftButton);
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(DiagnosticService::instance().lastScreen(), QStringLiteral("welcome"));
    EXPECT_TRUE(DiagnosticService::instance().recentActions().last().endsWith(
        QStringLiteral("screen:welcome")));
    EXPECT_EQ(backend.requestsTo(welcomeLoginPath).size(), 1);
}

TEST_F(WelcomeScreenTest, TheScreenIsRecordedBeforeTheRememberedNumberIsRead)
{
    QStringList order;
    FakeWelcomeDiagnostics diagnostics;
    diagnostics.consentTakes = 50ms;
    QObject::connect(&diagnostics, &FakeWelcomeDiagnostics::consentAsked, &diagnostics,
                     [&](QWidget *context) {
                         order << QStringLiteral("consent");
                         EXPECT_NE(context, nullptr);
                     });
    QObject::connect(&diagnostics, &FakeWelcomeDiagnostics::screenRecorded, &diagnostics,
                     [&](const QString &name) {
                         order << QStringLiteral("screen:") + name
                                      + (storage.keyStore->calls.isEmpty()
                                             ? QString()
                                             : QStringLiteral(" late"));
                     });
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(order, (QStringList{QStringLiteral("consent"), QStringLiteral("screen:welcome")}));
}

TEST_F(WelcomeScreenTest, WithoutARememberedNumberNoLoginIsRequested)
{
    for (const std::optional<QString> &stored :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        SCOPED_TRACE(stored ? "empty text" : "nothing stored");
        backend.clearRequests();
        storage.keyStore->items.clear();
        if (stored)
            remember(*stored);
        WelcomeScreen *screen = open();
        QStringList statuses;
        ASSERT_TRUE(waitUntil([&] {
            statuses << screen->splashStatusLabel()->text();
            return !screen->isShowingSplash();
        }));
        statuses.removeDuplicates();
        EXPECT_EQ(statuses, QStringList{QStringLiteral("Wird geladen...")});
        EXPECT_TRUE(backend.requestsTo(welcomeLoginPath).isEmpty());
        // The probe of this device's application still ran.
        EXPECT_EQ(backend.requestsTo(welcomeProbePath).size(), 1);
        EXPECT_EQ(navigator->top(), screen);
        ASSERT_NE(screen->tovik(), nullptr);
        EXPECT_EQ(screen->tovik()->options().size(), 4);
    }
}

TEST_F(WelcomeScreenTest, TheAssistantsChoicesOpenTheirPages)
{
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    ASSERT_NE(screen->tovik(), nullptr);
    const auto choose = [&](TovikWelcome::Option option) {
        QTest::mouseClick(screen->tovik()->options().at(option), Qt::LeftButton);
    };
    choose(TovikWelcome::BecomeMember);
    EXPECT_NE(qobject_cast<WizardScreen *>(navigator->top()), nullptr);
    navigator->pop();

    choose(TovikWelcome::Problem);
    auto *help = qobject_cast<ProblemHelpScreen *>(navigator->top());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->phone(), AppSettings::instance().phoneNumber());
    navigator->pop();

    choose(TovikWelcome::Login);
    EXPECT_NE(qobject_cast<LoginPage *>(navigator->top()), nullptr);
}

TEST_F(WelcomeScreenTest, AnImmediateApprovalSignsInAndOpensTheDashboard)
{
    remember(QStringLiteral("M12345"));
    answerLogin(
        R"({"success":true,"data":{"auto_approved":true,"token":"at-9","refresh_token":"rt-9",
                    "user":{"name":"Erika Muster","mitgliedernummer":"M12345"}}})",
        300);
    WelcomeScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->isAutoLoggingIn(); }));
    EXPECT_EQ(screen->splashStatusLabel()->text(), QStringLiteral("Automatische Anmeldung..."));
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MitgliedDashboard *>(navigator->top()); }));
    auto *dashboard = qobject_cast<MitgliedDashboard *>(navigator->top());
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_EQ(dashboard->session().name(), QStringLiteral("Erika Muster"));
    EXPECT_EQ(dashboard->session().mitgliedernummer(), QStringLiteral("M12345"));
    EXPECT_EQ(dashboard->session().email(), QString());
    EXPECT_EQ(dashboard->session().status(), QStringLiteral("active"));
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::accessToken), QStringLiteral("at-9"));
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::refreshToken), QStringLiteral("rt-9"));
    EXPECT_EQ(ApiService::instance().accessToken(), QStringLiteral("at-9"));

    const auto requests = backend.requestsTo(welcomeLoginPath);
    ASSERT_EQ(requests.size(), 1);
    const auto body = nlohmann::ordered_json::parse(requests.first().body.toStdString());
    EXPECT_EQ(body.at("mitgliedernummer"), "M12345");
    EXPECT_TRUE(body.contains("device_id"));
}

TEST_F(WelcomeScreenTest, AnApprovalAtTheTopLevelWithAllFieldsWorksToo)
{
    remember(QStringLiteral("M12345"));
    answerLogin(R"({"success":true,"auto_approved":true,"token":"at-1",
                    "user":{"name":"Max","mitgliedernummer":"M12345","email":"max@example.org",
                            "status":"neu"}})");
    open();
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<MitgliedDashboard *>(navigator->top()); }));
    auto *dashboard = qobject_cast<MitgliedDashboard *>(navigator->top());
    EXPECT_EQ(dashboard->session().email(), QStringLiteral("max@example.org"));
    EXPECT_EQ(dashboard->session().status(), QStringLiteral("neu"));
    // No refresh token in the answer: the empty text is stored.
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::refreshToken), QString());
}

TEST_F(WelcomeScreenTest, AnyOtherAnswerLeavesTheVisitorOnTheWelcomeView)
{
    const QByteArray answers[] = {
        R"({"success":true,"data":{"auto_approved":false,"request_token":"rq-1"}})",
        R"({"success":false,"message":"Unbekannte Mitgliedsnummer"})",
        R"({"success":true,"data":{"auto_approved":true,"user":{"name":"A","mitgliedernummer":"M1"}}})",
        R"({"success":true,"data":{"auto_approved":true,"token":"at"}})",
        R"({"success":true,"data":{"auto_approved":true,"token":"at","user":{"mitgliedernummer":"M1"}}})",
        R"(not json)",
    };
    for (const QByteArray &answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        storage.keyStore->items.clear();
        remember(QStringLiteral("M12345"));
        answerLogin(answer);
        WelcomeScreen *screen = open();
        ASSERT_TRUE(settled(screen));
        EXPECT_EQ(navigator->top(), screen);
        EXPECT_EQ(navigator->depth(), 1); // no approval dialog, nothing else
        EXPECT_FALSE(screen->isShowingSplash());
        EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::accessToken));
        // The remembered number stays as it was.
        EXPECT_EQ(storage.keyStore->items.value(SecureKeys::approvalMitgliedernummer),
                  QStringLiteral("M12345"));
    }
}

TEST_F(WelcomeScreenTest, AnApprovalThatCannotBeStoredLeavesNoTokenAndTheWelcomeView)
{
    remember(QStringLiteral("M12345"));
    storage.keyStore->failingWriteKeys = {SecureKeys::refreshToken};
    answerLogin(
        R"({"success":true,"data":{"auto_approved":true,"token":"at-9","refresh_token":"rt-9",
                    "user":{"name":"Erika Muster","mitgliedernummer":"M12345"}}})");
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_FALSE(screen->isShowingSplash());
    EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::accessToken));
    EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::refreshToken));
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::approvalMitgliedernummer),
              QStringLiteral("M12345"));
}

TEST_F(WelcomeScreenTest, AStoreThatCannotBeReadCountsAsNoNumber)
{
    storage.keyStore->readFailure = KeyStoreError::Kind::Locked;
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    EXPECT_FALSE(screen->isShowingSplash());
    EXPECT_TRUE(backend.requestsTo(welcomeLoginPath).isEmpty());
}

TEST_F(WelcomeScreenTest, APendingApplicationIsResumedOverTheSplash)
{
    struct Case
    {
        const char *probe;
        const char *opens; // "final", "wizard" or nothing
        const char *number;
        bool minor;
    };
    const Case cases[] = {
        {R"({"success":true,"status":"neu","user_id":7,"mitgliedernummer":"A12345"})", "final",
         "A12345", false},
        {R"({"success":true,"status":"neu","user_id":7})", "final", "", false},
        {R"({"success":true,"status":"waiting_for_parent_consent","user_id":8,"is_minor":true,
           "mitgliedernummer":"A54321"})",
         "final", "A54321", true},
        {R"({"success":true,"status":"neu","mitgliedernummer":"A12345"})", nullptr, "", false},
        {R"({"success":true,"status":"nicht_verifiziert"})", "wizard", "", false},
        {R"({"success":true})", "wizard", "", false},
        {R"({"success":true,"status":"active","user_id":7})", nullptr, "", false},
        {R"({"success":false})", nullptr, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.probe);
        answerProbe(c.probe);
        WelcomeScreen *screen = open();
        if (!c.opens) {
            ASSERT_TRUE(settled(screen));
            EXPECT_EQ(navigator->top(), screen);
            EXPECT_FALSE(screen->isShowingSplash());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return navigator->top() != screen; }));
        if (QLatin1String(c.opens) == QLatin1String("final")) {
            auto *final = qobject_cast<WizardFinalScreen *>(navigator->top());
            ASSERT_NE(final, nullptr);
            EXPECT_EQ(final->result().mitgliedernummer, QString::fromLatin1(c.number));
            EXPECT_EQ(final->result().isMinor, c.minor);
            EXPECT_EQ(final->result().message, QString());
        } else {
            EXPECT_NE(qobject_cast<WizardScreen *>(navigator->top()), nullptr);
        }
        // The splash waits underneath until the user comes back.
        spinFor(100ms);
        EXPECT_TRUE(screen->isShowingSplash());
        navigator->pop();
        ASSERT_TRUE(waitUntil([&] { return !screen->isShowingSplash(); }));
        EXPECT_EQ(navigator->top(), screen);
    }
}

TEST_F(WelcomeScreenTest, APageClosedDuringTheSignInDoesNothingMore)
{
    remember(QStringLiteral("M12345"));
    answerLogin(R"({"success":true,"data":{"auto_approved":true,"token":"at-9",
                    "user":{"name":"Erika","mitgliedernummer":"M12345"}}})",
                300);
    WelcomeScreen *screen = open();
    ASSERT_TRUE(waitUntil([&] { return screen->isAutoLoggingIn(); }));
    auto *other = new QWidget();
    navigator->replaceAll(other);
    spinFor(600ms);
    EXPECT_EQ(navigator->top(), other);
    EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::accessToken));
    EXPECT_TRUE(backend.requestsTo(welcomeProbePath).isEmpty());
}

TEST_F(WelcomeScreenTest, SizesFollowTheWindowWidth)
{
    struct Case
    {
        int width;
        qreal title;
        qreal gap;
        qreal scale;
    };
    const Case cases[] = {{359, 32.3, 40, 0.85}, {360, 36.1, 60, 0.95}, {400, 38, 80, 1.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(WelcomeScreen::responsiveFontSize(c.width, 38), c.title, 1e-9);
        EXPECT_NEAR(WelcomeScreen::responsiveSpacing(c.width, 80), c.gap, 1e-9);
    }
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        resize(c.width);
        QCoreApplication::processEvents();
        EXPECT_EQ(screen->titleGap(), int(c.gap));
        EXPECT_DOUBLE_EQ(screen->tovik()->scale(), c.scale);
        EXPECT_NEAR(screen->titleLabel()->font().pointSizeF() / Theme::bodyPointSize * 14.0,
                    c.title, 0.01);
    }
}

TEST_F(WelcomeScreenTest, FooterOpensTheLegalPagesAndShowsVersionAndYear)
{
    qputenv("KALVORO_WEB_DOMAIN", "verein.example");
    AppSettings::reload();
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    EXPECT_EQ(screen->versionLabel()->text(), QStringLiteral("v1.4.2"));
    EXPECT_TRUE(screen->rightsLabel()->text().contains(QStringLiteral("2027")));
    EXPECT_TRUE(screen->rightsLabel()->text().contains(QStringLiteral("KALVORO e.V")));
    const QStringList labels = {QStringLiteral("Impressum"), QStringLiteral("Datenschutz"),
                                QStringLiteral("Satzung")};
    const QStringList urls = {QStringLiteral("https://verein.example/impressum"),
                              QStringLiteral("https://verein.example/datenschutz"),
                              QStringLiteral("https://verein.example/satzungzevro/")};
    ASSERT_EQ(screen->footerLinks().size(), 3);
    for (int i = 0; i < 3; ++i) {
        UnderlinedLink *link = screen->footerLinks().at(i);
        EXPECT_EQ(link->text(), labels.at(i));
        QTest::mouseClick(link, Qt::LeftButton);
        auto *page = qobject_cast<WebViewScreen *>(navigator->top());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->title(), labels.at(i));
        EXPECT_EQ(page->url(), urls.at(i));
        navigator->pop();
    }
    qunsetenv("KALVORO_WEB_DOMAIN");
}

TEST_F(WelcomeScreenTest, WithoutPackageInformationTheVersionStaysOpen)
{
    version->fail = true;
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    spinFor(50ms);
    EXPECT_EQ(screen->versionLabel()->text(), QStringLiteral("v..."));
}

TEST_F(WelcomeScreenTest, ALanguageSwitchTranslatesTheOpenPageInPlace)
{
    WelcomeScreen *screen = open();
    ASSERT_TRUE(settled(screen));
    TovikWelcome *panel = screen->tovik();
    LocalizationScope::instance().install(u"en");
    LanguageSwitch::instance().apply(QStringLiteral("en"));
    EXPECT_EQ(screen->tovik(), panel); // the same panel, not a new one
    EXPECT_EQ(screen->footerLinks().at(0)->text(), QStringLiteral("Imprint"));
    EXPECT_EQ(panel->askLabel()->text(), QStringLiteral("How can I help you?"));
    EXPECT_EQ(panel->greetingLabel()->fullText(), QStringLiteral("Good morning, dear visitor!"));
    LocalizationScope::instance().install(u"de");
    LanguageSwitch::instance().apply(QStringLiteral("de"));
}
