#include "fake_backend.h"
#include "fake_registration.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "integration/wizard/wizard_walk.h"

#include "screens/wizard/wizard_final_screen.h"
#include "screens/wizard/wizard_intro_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "screens/wizard/wizard_stage_page.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_service.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/pill.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using RegistrationJson = nlohmann::ordered_json;

// The registration client and the wizard against the registration double over TLS, with the
// applicant id in the Secret Service of the private session and the preferences in their file.
class RegistrationFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::Pinned);
        PlatformRegistry::instance().set<SecureKeyStore>(std::make_shared<LinuxSecureKeyStore>());
        preferences = std::make_shared<LinuxPreferencesStore>();
        PlatformRegistry::instance().set<PreferencesStore>(preferences);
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
        PlatformRegistry::instance().remove<SecureKeyStore>();
        PlatformRegistry::instance().remove<PreferencesStore>();
        environment.reset();
    }

    static std::optional<QString> storedId()
    {
        const QString key = SecureKeys::wizardAnonymousId;
        return runTask(secureStorage.read(key), 20s);
    }

    QSet<QString> sentIds() const
    {
        QSet<QString> ids;
        for (const RecordedRequest &request : backend.requests()) {
            const auto body = RegistrationJson::parse(request.body.constBegin(),
                                                      request.body.constEnd(), nullptr, false);
            if (body.is_object() && body.contains("anonymous_id"))
                ids.insert(QString::fromStdString(body["anonymous_id"].get<std::string>()));
        }
        return ids;
    }

    bool appearsInLogsOrPreferences(const QString &id) const
    {
        for (const auto &entry : LoggerService::instance().buffer()) {
            if (entry.message.contains(id))
                return true;
        }
        QFile file(preferences->filePath());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(id.toUtf8());
    }

    FakeBackend backend;
    FakeRegistration registration{backend};
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<LinuxPreferencesStore> preferences;
    std::unique_ptr<QWidget> window;
};

TEST_F(RegistrationFlowTest, TheApplicantIdLivesInTheSecretServiceAndTravelsUnchanged)
{
    WizardService &wizard = WizardService::instance();
    // Two first callers share one id.
    std::optional<QString> first;
    std::optional<QString> second;
    auto a = awaitInto(wizard.ensureId(), &first);
    auto b = awaitInto(wizard.ensureId(), &second);
    ASSERT_TRUE(waitUntil([&] { return first && second; }, 20s));
    EXPECT_EQ(*first, *second);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(*first).hasMatch());
    EXPECT_EQ(storedId(), *first);

    ASSERT_TRUE(runTask(wizard.start()).has_value());
    ASSERT_TRUE(runTask(wizard.saveStep(WizardStep::stufe1a, {{"vorname", "Erika"}})));
    const auto checked = runTask(wizard.checkAge(QDate(1990, 4, 2)));
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(checked->status, WizardAgeStatus::ok);
    ASSERT_TRUE(wizard.mitgliedernummer().has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^A[0-9]{5}$"))
                    .match(*wizard.mitgliedernummer())
                    .hasMatch());
    const auto state = runTask(wizard.getState());
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->data.value("vorname", std::string()), "Erika");
    const auto probe = runTask(wizard.checkUserStatus());
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->status, QStringLiteral("nicht_verifiziert"));

    EXPECT_EQ(sentIds(), QSet<QString>{*first});
    EXPECT_FALSE(appearsInLogsOrPreferences(*first));
}

TEST_F(RegistrationFlowTest, StoredIdsOfSixteenOrMoreCharactersAreKept)
{
    struct Case
    {
        QString stored;
        bool kept;
    };
    const Case cases[] = {{QStringLiteral("0123456789abcdef0123"), true},
                          {QStringLiteral("0123456789abcde"), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        WizardService::resetForTests();
        backend.clearRequests();
        const QString key = SecureKeys::wizardAnonymousId;
        runTask(secureStorage.write(key, c.stored), 20s);
        ASSERT_TRUE(runTask(WizardService::instance().start()).has_value());
        const QString id = *storedId();
        EXPECT_EQ(id == c.stored, c.kept);
        EXPECT_EQ(id.size(), c.kept ? 20 : 32);
        EXPECT_EQ(sentIds(), QSet<QString>{id});
    }
}

TEST_F(RegistrationFlowTest, ATooYoungVerdictBlocksTheInstallationInThePreferencesFile)
{
    registration.setToday(QDate(2026, 1, 10));
    const auto verdict = runTask(WizardService::instance().checkAge(QDate(2010, 5, 17)));
    ASSERT_TRUE(verdict.has_value());
    EXPECT_EQ(verdict->status, WizardAgeStatus::tooYoung);
    LinuxPreferencesStore reread(preferences->filePath());
    const QString key = PreferenceKeys::wizardBlockedUnder16Until;
    EXPECT_EQ(runTask(reread.getString(key)), QStringLiteral("2026-05-17T00:00:00.000"));
    // Forgetting the applicant keeps the block.
    runTask(WizardService::instance().resetLocal());
    EXPECT_FALSE(storedId().has_value());
    EXPECT_TRUE(runTask(reread.getString(key)).has_value());
}

TEST_F(RegistrationFlowTest, AnApplicationWalksFromTheIntroToItsStatus)
{
    ScopedCatalogue catalogue;
    // What earlier visits saved; each stage accepts it as it is and saves it again.
    const QString id = runTask(WizardService::instance().ensureId());
    FakeRegistration::Applicant &applicant = registration.applicant(id);
    applicant.data = wizard_walk::feeExemptAdultAnswers();
    applicant.notices.append({9001, QStringLiteral("bescheid.pdf"), QStringLiteral("alg1"), 10});

    window = std::make_unique<QWidget>();
    auto *navigator = new Navigator(window.get());
    window->resize(480, 800);
    navigator->resize(480, 800);
    navigator->push(new Page());
    QPointer<WizardScreen> wizard = new WizardScreen();
    navigator->push(wizard);
    window->show();
    ASSERT_NO_FATAL_FAILURE(wizard_walk::startAtIntro(*wizard));

    QList<WizardStep> visited;
    bool numberShown = false;
    ASSERT_NO_FATAL_FAILURE(wizard_walk::walkStages(wizard, visited, [&](WizardStagePage *stage) {
        numberShown = numberShown || stage->shell()->numberPill()->isVisible();
    }));
    EXPECT_EQ(visited, wizard_walk::feeExemptAdultStages());
    EXPECT_TRUE(numberShown);
    auto *final = qobject_cast<WizardFinalScreen *>(wizard->currentPage());
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->result().mitgliedernummer, applicant.mitgliedernummer);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("/api/public/wizard/finalize.php")).size(), 1);

    const auto probe = runTask(WizardService::instance().checkUserStatus());
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->status, QStringLiteral("neu"));
    EXPECT_TRUE(probe->userId.has_value());
    EXPECT_EQ(sentIds(), QSet<QString>{id});
}
