#include "fake_backend.h"
#include "fake_registration.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/fake_launcher.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "integration/wizard/wizard_walk.h"

#include "l10n/app_localizations.h"
#include "screens/onboarding/welcome_screen.h"
#include "screens/wizard/wizard_final_screen.h"
#include "screens/wizard/wizard_intro_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "screens/wizard/wizard_stage_page.h"
#include "screens/wizard/wizard_stufe_3_screen.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_service.h"
#include "widgets/assistant/tovik_option_button.h"
#include "widgets/assistant/tovik_welcome.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"
#include "widgets/wizard/wizard_stufe_row.h"
#include "widgets/wizard/wizard_stufen_sheet.h"
#include "widgets/wizard/wizard_withdraw_dialog.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using StatusFlowJson = nlohmann::ordered_json;

// The status page of a submitted application against the registration double over TLS, with
// the applicant id in the Secret Service of the private session and the preferences in their
// file: the poll with crossing answers, and withdrawal.
class ApplicationStatusFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        // The notice upload trusts the system's roots, the other calls the pinned ones: the
        // backend's authority stands in for both.
        environment.emplace(backend, BackendEnvironment::Trust::PinnedAndSystem);
        auto &registry = PlatformRegistry::instance();
        registry.set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        preferences = std::make_shared<LinuxPreferencesStore>();
        registry.set<PreferencesStore>(preferences);
        launcher = std::make_shared<FakeLauncher>();
        registry.set<Launcher>(launcher);
        const QString key = SecureKeys::wizardAnonymousId;
        runTask(secureStorage.remove(key), 20s);
        LoggerService::instance().resetForTests();
        DeviceKeyService::resetForTests();
        WizardService::resetForTests();
    }
    void TearDown() override
    {
        window.reset();
        WizardService::resetForTests();
        const QString key = SecureKeys::wizardAnonymousId;
        runTask(secureStorage.remove(key), 20s);
        QFile::remove(preferences->filePath());
        auto &registry = PlatformRegistry::instance();
        registry.remove<SecureKeyStore>();
        registry.remove<PreferencesStore>();
        registry.remove<Launcher>();
        environment.reset();
    }

    static std::optional<QString> storedId()
    {
        const QString key = SecureKeys::wizardAnonymousId;
        return runTask(secureStorage.read(key), 20s);
    }

    // A submitted application of this installation, with the review records given.
    QString submitted(const StatusFlowJson &stufen)
    {
        const QString id = runTask(WizardService::instance().ensureId(), 20s);
        FakeRegistration::Applicant &applicant = registration.applicant(id);
        applicant.submitted = true;
        applicant.userId = 501;
        applicant.mitgliedernummer = QStringLiteral("A10077");
        applicant.currentStep = QStringLiteral("done");
        applicant.data = StatusFlowJson{{"mitgliedsart", "ordentlich"}};
        applicant.stufen = stufen;
        return id;
    }

    WizardFinalScreen *open()
    {
        window = std::make_unique<QWidget>();
        navigator = new Navigator(window.get());
        window->resize(480, 800);
        navigator->resize(480, 800);
        home = new Page();
        navigator->push(home);
        screen = new WizardFinalScreen(WizardFinalizeResult{QStringLiteral("A10077"), false, {}});
        navigator->push(screen);
        window->show();
        return screen;
    }

    int requestsTo(const char *file) const
    {
        return int(
            backend.requestsTo(QStringLiteral("/api/public/wizard/") + QLatin1String(file)).size());
    }

    void confirmWithdrawal()
    {
        screen->confirmWithdraw();
        auto *dialog = qobject_cast<WizardWithdrawDialog *>(navigator->top());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    }

    ScopedCatalogue catalogue;
    FakeBackend backend;
    FakeRegistration registration{backend};
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<LinuxPreferencesStore> preferences;
    std::shared_ptr<FakeLauncher> launcher;
    std::unique_ptr<QWidget> window;
    Navigator *navigator = nullptr;
    Page *home = nullptr;
    WizardFinalScreen *screen = nullptr;
};

TEST_F(ApplicationStatusFlowTest, AWithdrawalForgetsTheIdAndTheNextApplicationGetsANewOne)
{
    const QString id = submitted(StatusFlowJson::array());
    open();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("get_state.php") == 1; }, 20s));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("check_status.php") == 1; }, 20s));
    confirmWithdrawal();
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == home; }, 20s));

    const auto withdrawals = backend.requestsTo(QStringLiteral("/api/public/wizard/withdraw.php"));
    ASSERT_EQ(withdrawals.size(), 1);
    EXPECT_EQ(withdrawals.first().body,
              QByteArray(R"({"anonymous_id":")") + id.toUtf8() + QByteArray(R"("})"));
    EXPECT_TRUE(registration.find(id)->withdrawn);
    EXPECT_FALSE(storedId().has_value());

    // The next wizard request starts a new application under a new id.
    ASSERT_TRUE(runTask(WizardService::instance().start(), 20s).has_value());
    const auto starts = backend.requestsTo(QStringLiteral("/api/public/wizard/start.php"));
    ASSERT_EQ(starts.size(), 1);
    const auto body = StatusFlowJson::parse(starts.first().body.toStdString());
    const QString next = QString::fromStdString(body["anonymous_id"].get<std::string>());
    EXPECT_NE(next, id);
    EXPECT_EQ(storedId(), next);
}

TEST_F(ApplicationStatusFlowTest, ARefusedWithdrawalKeepsThePageAndTheId)
{
    const QString id = submitted(StatusFlowJson::array());
    registration.setWithdrawSucceeds(false);
    open();
    ASSERT_TRUE(waitUntil([&] { return requestsTo("check_status.php") == 1; }, 20s));
    confirmWithdrawal();
    ASSERT_TRUE(waitUntil([&] { return !screen->isWithdrawing(); }, 20s));
    EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->wizardErrSaveFailed());
    EXPECT_EQ(navigator->top(), screen);
    EXPECT_EQ(storedId(), id);
    EXPECT_FALSE(registration.find(id)->withdrawn);
}

TEST_F(ApplicationStatusFlowTest, AReCheckAfterACorrectionOutrunsALateTick)
{
    ManualTimers timers;
    const StatusFlowJson rejected = StatusFlowJson::array(
        {StatusFlowJson{{"stufe", 2}, {"status", "abgelehnt"}, {"notiz", "Mitgliedsart: falsch"}}});
    const QString id = submitted(rejected);
    open();
    ASSERT_TRUE(waitUntil([&] { return screen->summary().rejectedCount == 1; }, 20s));

    // The tick's probe carries the rejection but answers late; the board then approves.
    registration.setStatusDelays({3000});
    timers.advance(WizardFinalScreen::pollInterval);
    ASSERT_TRUE(waitUntil([&] { return requestsTo("check_status.php") == 2; }, 20s));
    registration.applicant(id).stufen = StatusFlowJson::array(
        {StatusFlowJson{{"stufe", 2},
                        {"status", "geprueft"},
                        {"approvals", {{{"decision", "geprueft"}}, {{"decision", "geprueft"}}}}}});

    // A correction of stage 2, left by going back, checks again at once.
    screen->correctStufe(2);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WizardStagePage *>(navigator->top()); }, 20s));
    qobject_cast<WizardStagePage *>(navigator->top())->goBack();
    ASSERT_TRUE(waitUntil([&] { return !screen->isCorrecting(); }, 20s));
    EXPECT_EQ(screen->summary().validatedCount, 1);
    EXPECT_EQ(requestsTo("check_status.php"), 3);

    // The late answer arrives and changes nothing.
    spinFor(3500ms);
    EXPECT_EQ(screen->summary().rejectedCount, 0);
    EXPECT_EQ(screen->summary().validatedCount, 1);
}

TEST_F(ApplicationStatusFlowTest, AnApplicationRunsFromTheWelcomePageToItsStatus)
{
    // The consent question was answered on an earlier start.
    runTask(preferences->setBool(PreferenceKeys::diagnosticAsked, true), 20s);
    window = std::make_unique<QWidget>();
    navigator = new Navigator(window.get());
    window->resize(480, 800);
    navigator->resize(480, 800);
    auto *welcome = new WelcomeScreen();
    navigator->replaceAll(welcome);
    window->show();
    ASSERT_TRUE(waitUntil([&] { return !welcome->isShowingSplash(); }, 20s));
    ASSERT_EQ(navigator->top(), welcome);

    // The welcome page's probe made the id. What the stages find saved from an earlier visit
    // lets each accept its form as it is; the benefits notice is uploaded on the way.
    const std::optional<QString> madeId = storedId();
    ASSERT_TRUE(madeId.has_value());
    const QString id = *madeId;
    registration.applicant(id).data = wizard_walk::feeExemptAdultAnswers();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString notice = folder.filePath(QStringLiteral("bescheid.pdf"));
    {
        QFile file(notice);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n% notice\n");
    }

    QTest::mouseClick(welcome->tovik()->options().at(TovikWelcome::BecomeMember), Qt::LeftButton);
    QPointer<WizardScreen> wizard = qobject_cast<WizardScreen *>(navigator->top());
    ASSERT_NE(wizard, nullptr);
    ASSERT_NO_FATAL_FAILURE(wizard_walk::startAtIntro(*wizard));

    QList<WizardStep> visited;
    ASSERT_NO_FATAL_FAILURE(wizard_walk::walkStages(wizard, visited, [&](WizardStagePage *stage) {
        auto *notices = qobject_cast<WizardStufe3Screen *>(stage);
        if (!notices)
            return;
        notices->uploadFiles({notice});
        ASSERT_TRUE(waitUntil(
            [&] { return !notices->isUploading() && notices->files().size() == 1; }, 20s));
    }));
    EXPECT_EQ(visited, wizard_walk::feeExemptAdultStages());
    auto *status = qobject_cast<WizardFinalScreen *>(wizard->currentPage());
    ASSERT_NE(status, nullptr);
    const FakeRegistration::Applicant *applicant = registration.find(id);
    ASSERT_NE(applicant, nullptr);
    EXPECT_FALSE(applicant->mitgliedernummer.isEmpty());
    EXPECT_EQ(status->numberLabel()->text(), applicant->mitgliedernummer);
    ASSERT_EQ(applicant->notices.size(), 1);
    // The status page probes and loads at once.
    ASSERT_TRUE(waitUntil(
        [&] {
            return backend.requestsTo(QStringLiteral("/api/public/wizard/finalize.php")).size() == 1
                   && requestsTo("check_status.php") >= 2;
        },
        20s));
    // Back is refused: the page stays until a withdrawal.
    EXPECT_FALSE(navigator->maybePop());
    EXPECT_EQ(navigator->top(), wizard);

    // The board's review has begun: every stage filled in waits for it, and the payment stage of
    // this fee-exempt applicant was skipped. The review sheet shows it so.
    ASSERT_TRUE(waitUntil([&] { return status->stufen().size() == 7; }, 20s));
    status->showStufenSheet();
    ASSERT_NE(status->stufenSheet(), nullptr);
    const AppLocalizations *texts = catalogue.texts();
    for (int stufe = 1; stufe <= 8; ++stufe) {
        const WizardStufeRow *row = status->stufenSheet()->row(stufe);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->badgeText(), stufe == 4 ? texts->wizardFinalStufeStatusSkipped()
                                               : texts->wizardFinalStufeStatusPending())
            << stufe;
        EXPECT_EQ(row->dateLine().startsWith(texts->wizardFinalStufeFilledAt()), stufe != 4)
            << stufe;
    }

    // Every request carried the same id first; the upload's first part carries it too.
    const QByteArray prefix = QByteArray(R"({"anonymous_id":")") + id.toUtf8() + '"';
    int jsonBodies = 0;
    for (const RecordedRequest &request : backend.requests()) {
        if (!request.path.startsWith(QLatin1String(FakeRegistration::basePath))
            || request.path.endsWith(QLatin1String("upload_leistungsbescheid.php")))
            continue;
        ++jsonBodies;
        EXPECT_TRUE(request.body.startsWith(prefix)) << request.path.toStdString();
    }
    EXPECT_GT(jsonBodies, 15);
    ASSERT_EQ(registration.uploads().size(), 1);
    ASSERT_FALSE(registration.uploads().first().isEmpty());
    EXPECT_EQ(registration.uploads().first().first().name, QStringLiteral("anonymous_id"));
    EXPECT_EQ(registration.uploads().first().first().bytes, id.toUtf8());
    EXPECT_EQ(storedId(), id);
    for (const auto &entry : LoggerService::instance().buffer())
        EXPECT_FALSE(entry.message.contains(id));
    QFile file(preferences->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(id.toUtf8()));
}
