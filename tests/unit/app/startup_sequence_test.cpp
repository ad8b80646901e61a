#include "app/mitglied_app.h"
#include "main.h"
#include "screens/onboarding/language_selection_screen.h"
#include "screens/onboarding/welcome_screen.h"
#include "services/core/app_settings.h"
#include "services/core/language_service.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "support/backend_environment.h"
#include "support/run_task.h"
#include "widgets/kit/brand_background.h"
#include "widgets/kit/navigator.h"

#include "fake_backend.h"

#include <QCoroTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The steps' work, as coroutines taking what they touch by pointer (coroutine rules 2 and 3).
QCoro::Task<> sequenceStepRecords(QStringList *ran, QString name)
{
    *ran << name;
    co_return;
}

QCoro::Task<> sequenceStepThrows(QStringList *ran)
{
    *ran << QStringLiteral("throwing");
    throw std::runtime_error("no device");
    co_return;
}

QCoro::Task<> sequenceStepOverruns(QStringList *ran, bool *finished)
{
    *ran << QStringLiteral("slow");
    co_await QCoro::sleepFor(400ms);
    *finished = true;
}

QCoro::Task<> sequenceStepLooks(QMainWindow *window, bool *brandWhileRunning)
{
    *brandWhileRunning = qobject_cast<BrandBackground *>(window->centralWidget()) != nullptr;
    co_await QCoro::sleepFor(50ms);
}

} // namespace

class StartupSequenceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartupDiagnostics::resetForTests();
        ASSERT_TRUE(m_cache.isValid());
        qputenv("XDG_CACHE_HOME", m_cache.path().toUtf8());
        ASSERT_TRUE(m_backend.start());
        m_environment.emplace(m_backend, BackendEnvironment::Trust::System);
    }
    void TearDown() override
    {
        m_environment.reset();
        StartupDiagnostics::resetForTests();
    }

    QStringList linesContaining(const QString &text) const
    {
        return StartupDiagnostics::entries().filter(text);
    }

    QTemporaryDir m_cache;
    FakeBackend m_backend;
    std::optional<BackendEnvironment> m_environment;
};

TEST_F(StartupSequenceTest, StepsRunInOrderAndFailuresNeverStopTheStart)
{
    QStringList ran;
    bool slowFinished = false;
    std::vector<kalvoro::StartupStep> steps = {
        {QStringLiteral("First.step"), 1s,
         [&] { return sequenceStepRecords(&ran, QStringLiteral("first")); }},
        {QStringLiteral("Throwing.step"), 1s, [&] { return sequenceStepThrows(&ran); }},
        {QStringLiteral("Slow.step"), 100ms,
         [&] { return sequenceStepOverruns(&ran, &slowFinished); }},
        {QStringLiteral("Last.step"), 1s,
         [&] { return sequenceStepRecords(&ran, QStringLiteral("last")); }},
    };
    QMainWindow window;
    MitgliedApp *root = runTask(kalvoro::runStartup(&window, steps, 60s));

    EXPECT_EQ(ran, (QStringList{QStringLiteral("first"), QStringLiteral("throwing"),
                                QStringLiteral("slow"), QStringLiteral("last")}));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(window.centralWidget(), root);
    EXPECT_EQ(linesContaining(QStringLiteral("  ✗ FAIL  Throwing.step")).size(), 1);
    EXPECT_EQ(linesContaining(QStringLiteral("  ✗ TIMEOUT  Slow.step")).size(), 1);
    EXPECT_EQ(linesContaining(QStringLiteral("  ← DONE  Last.step")).size(), 1);
    const QStringList all = StartupDiagnostics::entries();
    const int runApp = all.indexOf(linesContaining(QStringLiteral("] → runApp()")).value(0));
    const int lastDone = all.indexOf(linesContaining(QStringLiteral("← DONE  Last.step")).value(0));
    EXPECT_GT(runApp, lastDone);
    EXPECT_FALSE(slowFinished);
    EXPECT_TRUE(waitUntil([&] { return slowFinished; }, 3s));
    EXPECT_TRUE(StartupDiagnostics::stepFailed());
}

TEST_F(StartupSequenceTest, TheSevenStepsKeepTheirLabelsAndBudgets)
{
    const auto steps = kalvoro::defaultStartupSteps();
    const std::vector<std::pair<QString, std::chrono::milliseconds>> expected = {
        {QStringLiteral("LanguageService.load"), 3s},
        {QStringLiteral("LoggerService.init"), 5s},
        {QStringLiteral("UpdateService.initVersion"), 5s},
        {QStringLiteral("ApiService.initialize"), 15s},
        {QStringLiteral("NetworkResilience.start"), 15s},
        {QStringLiteral("SecurityEventReporter.start"), 5s},
        {QStringLiteral("PlatformFactory.desktop.initialize"), 8s},
    };
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].label, expected[i].first);
        EXPECT_EQ(steps[i].budget, expected[i].second);
    }
}

TEST_F(StartupSequenceTest, ReportLeavesAfterTheDelayEvenWhenEveryStepFailed)
{
    std::vector<kalvoro::StartupStep> steps = {
        {QStringLiteral("Broken.step"), 1s, []() -> QCoro::Task<> {
             throw std::runtime_error("broken");
             co_return;
         }}};
    QMainWindow window;
    runTask(kalvoro::runStartup(&window, steps, 300ms));
    const QString report = QStringLiteral("/api/logs/mitglieder_macos.php");
    spinFor(150ms);
    EXPECT_TRUE(m_backend.requestsTo(report).isEmpty()) << "not before the delay";
    EXPECT_TRUE(waitUntil([&] { return !m_backend.requestsTo(report).isEmpty(); }, 5s));
    spinFor(200ms);
    EXPECT_EQ(m_backend.requestsTo(report).size(), 1);
}

TEST_F(StartupSequenceTest, TheWindowShowsTheBrandWhileTheStepsRunAndKeepsItsFrame)
{
    for (const QRect frame : {QRect(120, 80, 1280, 800), QRect(40, 30, 420, 720)}) {
        SCOPED_TRACE(frame.width());
        QMainWindow window;
        window.setGeometry(frame);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect before = window.geometry();
        bool brandWhileRunning = false;
        std::vector<kalvoro::StartupStep> steps = {
            {QStringLiteral("Look.step"), 1s,
             [&] { return sequenceStepLooks(&window, &brandWhileRunning); }},
        };
        MitgliedApp *root = runTask(kalvoro::runStartup(&window, steps, 60s));
        QCoreApplication::processEvents();

        // Not a blank window while the steps run: the brand's background from the first frame.
        EXPECT_TRUE(brandWhileRunning);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(window.centralWidget(), root);
        EXPECT_EQ(window.geometry(), before) << "the root's size hints moved the window";
    }
}

TEST_F(StartupSequenceTest, FirstPageIsTheLanguageChoiceUntilALanguageIsChosen)
{
    QMainWindow window;
    MitgliedApp *root = runTask(kalvoro::runStartup(&window, {}, 60s));
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(LanguageService::instance().savedCode().has_value());
    EXPECT_NE(qobject_cast<LanguageSelectionScreen *>(root->navigator()->top()), nullptr);

    // Choosing a language leads to the welcome page without a restart...
    runTask(LanguageService::instance().setLanguage(QStringLiteral("EN")));
    EXPECT_EQ(LanguageService::instance().currentCode(), QStringLiteral("en"));

    // ...and a root created after that starts on the welcome page.
    MitgliedApp next;
    EXPECT_NE(qobject_cast<WelcomeScreen *>(next.navigator()->top()), nullptr);
}
