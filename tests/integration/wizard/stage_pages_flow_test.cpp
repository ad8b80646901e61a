/*
 * Runs the real wizard screens and services in a test window while a local backend double answers
 * their HTTP calls. The fixture prepares clock, stores and a fresh anonymous id, and openWizard
 * then places that id's applicant on a chosen step and waits for the page. From there a test
 * drives the page's own buttons and compares two sides: the phase, step and page the wizard ends
 * on, and the requests the backend recorded. The recording is cleared once the page is up, so
 * answers have to be queued after openWizard and the expected requests start with the first action
 * on the page.
 */
#include "fake_backend.h"
#include "fake_registration.h"
#include "plugins/linux_preferences_store.h"
#include "plugins/linux_secure_key_store.h"
#include "support/backend_environment.h"
#include "support/run_task.h"
#include "support/scoped_catalogue.h"

#include "l10n/app_localizations.h"
#include "screens/wizard/wizard_age_gate_screen.h"
#include "screens/wizard/wizard_duplicate_screen.h"
#include "screens/wizard/wizard_intro_screen.h"
#include "screens/wizard/wizard_screen.h"
#include "screens/wizard/wizard_stufe_1a_screen.h"
#include "screens/wizard/wizard_stufe_1b_screen.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/secure_storage.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_service.h"
#include "utils/clock.h"
#include "widgets/kit/navigator.h"
#include "widgets/kit/page.h"
#include "widgets/kit/snackbar.h"
#include "widgets/wizard/wizard_next_button.h"
#include "widgets/wizard/wizard_step_shell.h"
#include "widgets/wizard/wizard_text_field.h"

#include <QFile>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using StageFlowJson = nlohmann::ordered_json;

// The wizard's first pages against the registration double over TLS: the bodies the intro and
// stages 1a and 1b send, byte for byte, the age check's verdicts and duplicate cases as the
// server answers them, and saves the server refuses.
class StagePagesFlowTest : public ::testing::Test
{
protected:
    // The order matters: the stores are registered before the saved id is removed and the
    // singletons are reset, and ensureId comes last, so that it finds no id from an earlier run
    // and the id it returns belongs to this test alone.
    void SetUp() override
    {
        // Ages depend on today's date, so the app's clock is fixed here and the registration
        // double gets the same day below. Both sides then reckon a birth date of 2012-05-17 as 13
        // years.
        Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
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
        registration.setToday(QDate(2025, 6, 1));
        id = runTask(WizardService::instance().ensureId());
    }
    // Takes things down from the user inwards: the window with its pages goes before the services,
    // and the stored id and the preferences file are removed while their stores are still
    // registered.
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
        Clock::reset();
    }

    // Opens the wizard where the applicant stands and waits for its page.
    void openWizard(const char *step, StageFlowJson data = StageFlowJson::object())
    {
        // The double keeps its applicants by anonymous id. Setting step and data anew on each call
        // lets a loop reopen the wizard for the same id without traces of the previous round.
        FakeRegistration::Applicant &applicant = registration.applicant(id);
        // The step is the server's name for where the applicant stands: "intro" opens the intro,
        // "intro_done" stage 1a and "1b" stage 1b.
        applicant.currentStep = QString::fromLatin1(step);
        applicant.data = std::move(data);
        window = std::make_unique<QWidget>();
        navigator = new Navigator(window.get());
        window->resize(480, 900);
        navigator->resize(480, 900);
        // A plain page lies under the wizard, so a test can tell that leaving the wizard uncovers
        // what was there before.
        first = new Page();
        navigator->push(first);
        wizard = new WizardScreen();
        navigator->push(wizard);
        window->show();
        // A failed ASSERT only returns from this helper, which is why callers wrap it in
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a page that never came.
        ASSERT_TRUE(waitUntil([&] { return wizard->phase() == WizardScreen::Phase::active; }, 20s));
        backend.clearRequests();
    }

    // Bodies of the recorded requests to one wizard endpoint, oldest first and undecoded, so key
    // order and spacing count in comparisons.
    QStringList bodiesTo(const char *file) const
    {
        QStringList bodies;
        for (const RecordedRequest &request :
             backend.requestsTo(QStringLiteral("/api/public/wizard/") + QLatin1String(file)))
            bodies << QString::fromUtf8(request.body);
        return bodies;
    }

    // Only the last path segment of every recorded request, so "/api/public/wizard/save_step.php"
    // becomes "save_step.php". This shows the order across endpoints, which bodiesTo cannot.
    QStringList pathsInOrder() const
    {
        QStringList paths;
        for (const RecordedRequest &request : backend.requests())
            paths << request.path.section(QLatin1Char('/'), -1);
        return paths;
    }

    // The opening of a request body, without its closing brace: the caller appends the remaining
    // fields, starting with a comma, and the brace.
    QString idPrefix() const
    {
        return QStringLiteral(R"({"anonymous_id":")") + id + QLatin1Char('"');
    }

    ScopedCatalogue catalogue;
    FakeBackend backend;
    // Built on the backend, so it has to be declared after it; members are constructed in
    // declaration order and destroyed in reverse.
    FakeRegistration registration{backend};
    std::optional<BackendEnvironment> environment;
    std::shared_ptr<LinuxPreferencesStore> preferences;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child. The pointer is good only until the window is reset or
    // replaced, and openWizard sets it again.
    Navigator *navigator = nullptr;
    QPointer<Page> first;
    QPointer<WizardScreen> wizard;
    QString id;
};

TEST_F(StagePagesFlowTest, TheIntroSavesOnceAndMovesOnEvenWhenTheSaveFails)
{
    // The second round answers the save with a 500, and every expectation stays the same: a failed
    // intro save must not hold the applicant back.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails);
        ASSERT_NO_FATAL_FAILURE(openWizard("intro"));
        if (fails)
            backend.enqueue("POST", QStringLiteral("/api/public/wizard/save_step.php"),
                            FakeResponse::json(R"({"success":false})", 500));
        auto *intro = qobject_cast<WizardIntroScreen *>(wizard->currentPage());
        ASSERT_NE(intro, nullptr);
        intro->start();
        // A second start while the first is still under way, as from a double click. The single
        // body expected below shows that it sends nothing.
        intro->start();
        ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe1a; }, 20s));
        EXPECT_NE(qobject_cast<WizardStufe1aScreen *>(wizard->currentPage()), nullptr);
        EXPECT_EQ(bodiesTo("save_step.php"),
                  QStringList{idPrefix() + QStringLiteral(R"(,"step":"intro_done","data":{}})")});
        EXPECT_EQ(pathsInOrder(),
                  (QStringList{QStringLiteral("save_step.php"), QStringLiteral("get_state.php")}));
        navigator->pop();
    }
}

TEST_F(StagePagesFlowTest, StageOneASendsTheTrimmedNamesByteForByte)
{
    ASSERT_NO_FATAL_FAILURE(openWizard("intro_done"));
    auto *stage = qobject_cast<WizardStufe1aScreen *>(wizard->currentPage());
    ASSERT_NE(stage, nullptr);
    stage->vornameField()->setText(QStringLiteral("  Ab-Cd "));
    stage->nachnameField()->setText(QStringLiteral("Öz"));
    QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe1b; }, 20s));
    // The adjacent literals join into one body. "  Ab-Cd " arrives without its outer spaces but
    // with the hyphen, and the untouched geburtsname is sent as an empty string instead of being
    // left out.
    EXPECT_EQ(bodiesTo("save_step.php"),
              QStringList{idPrefix()
                          + QStringLiteral(R"(,"step":"1a","data":{"vorname":"Ab-Cd","nachname":)"
                                           R"("Öz","geburtsname":""}})")});
}

TEST_F(StagePagesFlowTest, RefusedSavesKeepTheInputAndLetNextWorkAgain)
{
    WizardService::Limits limits;
    // Shorter than the 1500 ms by which the late answer is delayed, so the client gives up first
    // and the test need not sit out the normal limit.
    limits.json = 400ms;
    WizardService::setLimitsForTests(limits);
    FakeResponse late = FakeResponse::json(R"({"success":true})");
    late.delayMs = 1500;
    // Each answer would pass if only one thing were looked at: the first has a good body under a
    // bad status, the second a string where a boolean belongs, the third a good body that comes
    // too late.
    const std::pair<const char *, FakeResponse> cases[] = {
        {"500", FakeResponse::json(R"({"success":true})", 500)},
        {"success as text", FakeResponse::json(R"({"success":"true"})")},
        {"past the limit", late},
    };
    ASSERT_NO_FATAL_FAILURE(openWizard("intro_done"));
    auto *stage = qobject_cast<WizardStufe1aScreen *>(wizard->currentPage());
    ASSERT_NE(stage, nullptr);
    stage->vornameField()->setText(QStringLiteral("Erika"));
    stage->nachnameField()->setText(QStringLiteral("Muster"));
    for (const auto &[name, response] : cases) {
        SCOPED_TRACE(name);
        // The same message is expected in every round, so the old one is dismissed first; the
        // request count taken next ties the new message to this click.
        navigator->snackbar()->dismiss();
        const int before =
            int(backend.requestsTo(QStringLiteral("/api/public/wizard/save_step.php")).size());
        backend.enqueue("POST", QStringLiteral("/api/public/wizard/save_step.php"), response);
        QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil(
            [&] {
                return navigator->snackbar()->isShowing()
                       && backend.requestsTo(QStringLiteral("/api/public/wizard/save_step.php"))
                                  .size()
                              > before;
            },
            20s));
        EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->wizardErrSaveFailed());
        // Compares the page object itself: the stage must not have been rebuilt, even with the
        // same text in it.
        EXPECT_EQ(wizard->currentPage(), stage);
        EXPECT_EQ(stage->vornameField()->text(), QStringLiteral("Erika"));
        EXPECT_TRUE(stage->shell()->nextButton()->isEnabled());
    }
    // No answer is queued this time, so the double handles the save itself, and the kept input is
    // enough to move on.
    QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return wizard->step() == WizardStep::stufe1b; }, 20s));
}

TEST_F(StagePagesFlowTest, TooYoungSavesNothingAndShowsTheAgeGate)
{
    // A saved birth date of a 13-year-old would show the gate at once; this one is picked.
    ASSERT_NO_FATAL_FAILURE(openWizard("1b", StageFlowJson{{"geburtsort", "Köln"}}));
    // A duplicate is set up as well, so reaching the age gate also shows that being too young
    // takes precedence over the duplicate notice.
    registration.setDuplicateAction(QStringLiteral("login"));
    auto *stage = qobject_cast<WizardStufe1bScreen *>(wizard->currentPage());
    ASSERT_NE(stage, nullptr);
    stage->setBirthDate(QDate(2012, 5, 17));
    QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return wizard->phase() == WizardScreen::Phase::ageGate; }, 20s));
    EXPECT_EQ(bodiesTo("check_age.php"),
              QStringList{idPrefix() + QStringLiteral(R"(,"geburtsdatum":"2012-05-17"})")});
    EXPECT_TRUE(bodiesTo("save_step.php").isEmpty());
    auto *gate = qobject_cast<WizardAgeGateScreen *>(wizard->currentPage());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->bodyText().contains(QStringLiteral("Du bist 13 ")));
    QTest::mouseClick(gate->homeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return navigator->top() == first; }));
}

TEST_F(StagePagesFlowTest, TheAgeChecksAnswersLeadWhereTheyShould)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        WizardScreen::Phase phase;
        WizardStep step;
        // Empty when no duplicate notice is expected; otherwise the action the notice has to
        // carry.
        std::optional<WizardDuplicateAction> duplicate;
        // Whether stage 1b is saved. This holds for the duplicate cases too, although the wizard's
        // step stays at 1b there.
        bool saved;
    };
    // The outcome follows the answer, not the saved date: "minor" leads to 1b1 although 1990-04-02
    // makes a 35-year-old. An action counts only with "found":true, and an unknown status or a
    // duplicate of the wrong JSON type is refused as a whole.
    const Case cases[] = {
        {"ok", R"({"success":true,"status":"ok"})", WizardScreen::Phase::active,
         WizardStep::stufe1c, std::nullopt, true},
        {"minor", R"({"success":true,"status":"minor"})", WizardScreen::Phase::active,
         WizardStep::stufe1b1, std::nullopt, true},
        {"not found",
         R"({"success":true,"status":"ok","duplicate":{"found":false,"action":"login"}})",
         WizardScreen::Phase::active, WizardStep::stufe1c, std::nullopt, true},
        {"login", R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"login"}})",
         WizardScreen::Phase::duplicateFound, WizardStep::stufe1b, WizardDuplicateAction::login,
         true},
        {"pending",
         R"({"success":true,"status":"minor","duplicate":{"found":true,"action":"pending"}})",
         WizardScreen::Phase::duplicateFound, WizardStep::stufe1b, WizardDuplicateAction::pending,
         true},
        {"recently withdrawn",
         R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"recently_withdrawn"}})",
         WizardScreen::Phase::duplicateFound, WizardStep::stufe1b,
         WizardDuplicateAction::recentlyWithdrawn, true},
        {"previously withdrawn",
         R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"previously_withdrawn"}})",
         WizardScreen::Phase::duplicateFound, WizardStep::stufe1b,
         WizardDuplicateAction::previouslyWithdrawn, true},
        {"call us",
         R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"call_us"}})",
         WizardScreen::Phase::duplicateFound, WizardStep::stufe1b, WizardDuplicateAction::callUs,
         true},
        {"unknown status", R"({"success":true,"status":"maybe"})", WizardScreen::Phase::active,
         WizardStep::stufe1b, std::nullopt, false},
        {"duplicate as a list", R"({"success":true,"status":"ok","duplicate":[{"found":true}]})",
         WizardScreen::Phase::active, WizardStep::stufe1b, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openWizard(
            "1b", StageFlowJson{{"geburtsdatum", "1990-04-02"}, {"geburtsort", "Köln"}}));
        backend.enqueue("POST", QStringLiteral("/api/public/wizard/check_age.php"),
                        FakeResponse::json(c.answer));
        auto *stage = qobject_cast<WizardStufe1bScreen *>(wizard->currentPage());
        ASSERT_NE(stage, nullptr);
        QTest::mouseClick(stage->shell()->nextButton(), Qt::LeftButton);
        // The three ways a case can end: another phase, another step, or an error message with the
        // stage idle again. Waiting for any of them lets a wrong outcome fail in the checks below
        // instead of running into the timeout.
        ASSERT_TRUE(waitUntil(
            [&] {
                return wizard->phase() != WizardScreen::Phase::active
                       || wizard->step() != WizardStep::stufe1b
                       || (navigator->snackbar()->isShowing() && !stage->isBusy());
            },
            20s));
        EXPECT_EQ(wizard->phase(), c.phase);
        EXPECT_EQ(wizard->step(), c.step);
        EXPECT_EQ(bodiesTo("save_step.php").size(), c.saved ? 1 : 0);
        if (c.duplicate) {
            auto *notice = qobject_cast<WizardDuplicateScreen *>(wizard->currentPage());
            ASSERT_NE(notice, nullptr);
            EXPECT_EQ(notice->action(), *c.duplicate);
            // The answers are saved only after the age check has replied, also when the applicant
            // then sees a notice.
            EXPECT_TRUE(pathsInOrder().indexOf(QStringLiteral("save_step.php"))
                        > pathsInOrder().indexOf(QStringLiteral("check_age.php")));
        }
        if (!c.saved) {
            EXPECT_EQ(navigator->snackbar()->text(), catalogue.texts()->wizardErrSaveFailed());
        }
        // Deletes the navigator and its snackbar along with the window, so a message from this
        // case cannot end the next case's wait.
        window.reset();
    }
}
