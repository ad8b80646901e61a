#include "fake_backend.h"
#include "l10n/localization_scope.h"
#include "services/core/app_settings.h"
#include "services/core/storage_keys.h"
#include "services/diagnostics/diagnostic_service.h"
#include "services/platform/platform_registry.h"
#include "support/backend_environment.h"
#include "support/fake_battery.h"
#include "support/fake_storage.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"
#include "widgets/kit/animations.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/onboarding/diagnostic_consent.h"
#include "widgets/onboarding/diagnostic_consent_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {
// Runs the consent check as the welcome page does and notes when it has finished.
QCoro::Task<> consentTestCheck(QWidget *page, std::shared_ptr<bool> finished)
{
    co_await checkAndShowDiagnosticConsent(page);
    *finished = true;
}
} // namespace

// The consent check from a page in a navigator, with the diagnostics against the fake backend.
class DiagnosticConsentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        catalogue.emplace();
        ASSERT_TRUE(backend.start());
        backend.setRoute("POST", QStringLiteral("/api/diagnostic/log.php"),
                         FakeResponse::json("{}"));
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        DiagnosticService::resetForTests();
        PlatformRegistry::instance().set<Battery>(std::make_shared<FakeBattery>());
        navigator = std::make_unique<Navigator>();
        navigator->resize(420, 760);
        navigator->show();
        page = new Page();
        navigator->push(page);
    }

    void TearDown() override
    {
        navigator.reset();
        DiagnosticService::resetForTests();
        PlatformRegistry::instance().remove<Battery>();
        environment.reset();
        catalogue.reset();
    }

    std::shared_ptr<bool> check(QWidget *context)
    {
        auto finished = std::make_shared<bool>(false);
        auto task = consentTestCheck(context, finished);
        return finished;
    }

    DiagnosticConsentDialog *dialog() const
    {
        return qobject_cast<DiagnosticConsentDialog *>(navigator->top());
    }

    std::optional<bool> preference(QLatin1String key) const
    {
        const auto &values = storage.preferences->values;
        return values.contains(key) ? std::optional<bool>(values.value(key).toBool())
                                    : std::nullopt;
    }

    qsizetype reports() const
    {
        return backend.requestsTo(QStringLiteral("/api/diagnostic/log.php")).size();
    }

    FakeStorage storage;
    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    std::optional<ScopedCatalogue> catalogue;
    std::unique_ptr<Navigator> navigator;
    Page *page = nullptr;
};

TEST_F(DiagnosticConsentTest, TheQuestionComesOnceAndYesSendsAReportAtOnceAndOnEveryOpening)
{
    auto finished = check(page);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    DiagnosticConsentDialog *asked = dialog();
    QTest::mouseClick(asked->parentWidget(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(dialog(), asked); // a click beside it does not close it
    EXPECT_FALSE(*finished);

    asked->yesOption()->click();
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    EXPECT_EQ(navigator->top(), page);
    EXPECT_EQ(preference(PreferenceKeys::diagnosticAsked), true);
    EXPECT_EQ(preference(PreferenceKeys::diagnosticEnabled), true);
    ASSERT_TRUE(waitUntil([this] { return reports() == 1; }));

    // The next opening of the page: no question, a new session reported at once.
    finished = check(page);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_TRUE(waitUntil([this] { return reports() == 2; }));
}

TEST_F(DiagnosticConsentTest, AfterNoNothingIsEverSent)
{
    auto finished = check(page);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    dialog()->noOption()->click();
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    EXPECT_EQ(preference(PreferenceKeys::diagnosticAsked), true);
    EXPECT_EQ(preference(PreferenceKeys::diagnosticEnabled), false);

    finished = check(page);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    EXPECT_EQ(dialog(), nullptr);
    spinFor(300ms);
    EXPECT_EQ(reports(), 0);
    EXPECT_FALSE(DiagnosticService::instance().isReporting());
}

TEST_F(DiagnosticConsentTest, APageThatIsGoneAsksNothingAndStoresNothing)
{
    auto *gone = new Page();
    navigator->push(gone);
    navigator->pop();
    auto finished = check(gone);
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    EXPECT_EQ(navigator->top(), page);
    EXPECT_TRUE(storage.preferences->values.isEmpty());
}

TEST_F(DiagnosticConsentTest, AnUnsavedAnswerKeepsTheDialogOpenForAnotherTry)
{
    auto finished = check(page);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    storage.preferences->failWrites = true;
    dialog()->yesOption()->click();
    spinFor(100ms);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(reports(), 0);

    storage.preferences->failWrites = false;
    dialog()->yesOption()->click();
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
    ASSERT_TRUE(waitUntil([this] { return reports() == 1; }));
}

TEST_F(DiagnosticConsentTest, AnUnreadableAnswerAsksNothingAndSendsNothing)
{
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "consent given" : "never asked");
        storage.preferences->values.clear();
        if (given) {
            storage.preferences->values.insert(PreferenceKeys::diagnosticAsked, true);
            storage.preferences->values.insert(PreferenceKeys::diagnosticEnabled, true);
        }
        storage.preferences->failReads = true;
        auto finished = check(page);
        ASSERT_TRUE(waitUntil([&] { return *finished; }));
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_EQ(storage.preferences->writes, 0);
        spinFor(100ms);
        EXPECT_EQ(reports(), 0);
        EXPECT_FALSE(DiagnosticService::instance().isReporting());
    }
}

TEST_F(DiagnosticConsentTest, MoreDetailsOpensAndClosesTheTransparencySectionOnly)
{
    auto finished = check(page);
    ASSERT_TRUE(waitUntil([this] { return dialog() != nullptr; }));
    DiagnosticConsentDialog *asked = dialog();
    EXPECT_EQ(asked->tellMoreOption()->text(), QStringLiteral("Mehr Details"));
    EXPECT_FALSE(asked->transparencySection()->isVisible());
    for (int i = 0; i < 3; ++i) {
        asked->tellMoreOption()->click();
        EXPECT_TRUE(asked->transparencySection()->isVisible());
        asked->tellMoreOption()->click();
        EXPECT_FALSE(asked->transparencySection()->isVisible());
    }
    asked->tellMoreOption()->click();
    QStringList texts;
    for (const QLabel *label : asked->transparencySection()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Dein echter Name")));
    EXPECT_TRUE(texts.contains(QStringLiteral("📡 Technische Details:")));
    EXPECT_EQ(storage.preferences->writes, 0);
    EXPECT_EQ(dialog(), asked);
    Animations::setEnabled(true);
    asked->noOption()->click();
    ASSERT_TRUE(waitUntil([&] { return *finished; }));
}
