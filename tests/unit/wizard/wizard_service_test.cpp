/*
 * Runs the wizard service against a local fake backend and a fake key store, and checks three
 * things: how the anonymous applicant id is made and kept, what the status probe sends, and how
 * its JSON answer is read. The services under test are singletons, so the fixture resets them
 * around each test and a case that needs a fresh id resets the wizard service again. A probe
 * either yields a value or nothing, and the error log tells a refused answer from an unreadable
 * one. The stage record test needs no backend and parses a document directly.
 */
#include "fake_backend.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/platform/platform_registry.h"
#include "services/wizard/wizard_answers.h"
#include "services/wizard/wizard_service.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <QCoroTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using WizardJson = nlohmann::ordered_json;

// A key store whose reads take a while, so two first callers overlap.
class SlowWizardKeyStore : public FakeSecureKeyStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key, KeyStoreOptions options) override
    {
        // The wait suspends the first caller and returns to the event loop, so the second caller
        // enters before the first has an id. Only reads are delayed.
        co_await QCoro::sleepFor(50ms);
        co_return co_await FakeSecureKeyStore::read(key, options);
    }
};

class WizardServiceTest : public ::testing::Test
{
protected:
    // The backend has to be running before the environment is built on it. If the assertion on the
    // start fails, SetUp ends and the test body is skipped.
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        LoggerService::instance().resetForTests();
        DeviceKeyService::resetForTests();
        // The probe test expects this same value in the X-Device-Key header.
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        WizardService::resetForTests();
    }
    // The singletons are reset first, then the environment goes, while the backend and the storage
    // are still alive as members.
    void TearDown() override
    {
        WizardService::resetForTests();
        DeviceKeyService::resetForTests();
        LoggerService::instance().resetForTests();
        environment.reset();
    }

    static WizardService &wizard() { return WizardService::instance(); }

    // Filters by level and tag, so errors logged by other services do not disturb the counts.
    QStringList wizardErrors() const
    {
        QStringList errors;
        for (const auto &entry : LoggerService::instance().buffer()) {
            if (entry.level == LogLevel::error && entry.tag == QLatin1String("WIZ"))
                errors << entry.message;
        }
        return errors;
    }

    void answer(const QByteArray &body, int status = 200)
    {
        backend.setRoute("POST", "/api/public/wizard/check_status.php",
                         FakeResponse::json(body, status));
    }

    FakeBackend backend;
    // Optional because it can only be built once the backend has started, which is later than the
    // construction of the fixture.
    std::optional<BackendEnvironment> environment;
    FakeStorage storage;
};

TEST_F(WizardServiceTest, TheApplicantIdIsMadeOnceAndShortStoredIdsAreReplaced)
{
    const QRegularExpression fresh(QStringLiteral("^[0-9a-f]{32}$"));
    struct Case
    {
        std::optional<QString> stored;
        // True when the stored id is taken over as it is. The cases sit on both sides of the
        // limit: 15 characters are replaced, 16 are kept.
        bool kept;
    };
    const Case cases[] = {
        {std::nullopt, false},
        {QStringLiteral("0123456789abcde"), false},     // 15 characters
        {QStringLiteral("0123456789abcdef0123"), true}, // 20 characters
        {QStringLiteral("0123456789abcdef"), true},     // 16 characters
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or(QStringLiteral("<none>")).toStdString());
        // The service holds on to its id, so without this reset the second case would get the id
        // of the first and never look at the store.
        WizardService::resetForTests();
        storage.keyStore->items.clear();
        if (c.stored)
            storage.keyStore->items.insert(SecureKeys::wizardAnonymousId, *c.stored);
        const QString id = runTask(wizard().ensureId());
        if (c.kept) {
            EXPECT_EQ(id, *c.stored);
        } else {
            EXPECT_TRUE(fresh.match(id).hasMatch()) << id.toStdString();
            // With nothing stored this compares against an empty string, so it says something new
            // only for the id that was too short.
            EXPECT_NE(id, c.stored.value_or(QString()));
        }
        // Holds for both outcomes: a kept id is still in the store, and a new one has been written
        // back to it.
        EXPECT_EQ(storage.keyStore->items.value(SecureKeys::wizardAnonymousId), id);
        // Later calls give the same id without asking the store again.
        const auto calls = storage.keyStore->calls.size();
        EXPECT_EQ(runTask(wizard().ensureId()), id);
        EXPECT_EQ(storage.keyStore->calls.size(), calls);
    }
}

TEST_F(WizardServiceTest, ConcurrentFirstCallsShareOneId)
{
    auto slow = std::make_shared<SlowWizardKeyStore>();
    PlatformRegistry::instance().set<SecureKeyStore>(slow);
    std::optional<QString> first;
    std::optional<QString> second;
    // Both calls start before either has finished. The tasks are declared after the results they
    // fill, so they are destroyed before them.
    auto a = awaitInto(wizard().ensureId(), &first);
    auto b = awaitInto(wizard().ensureId(), &second);
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(first->size(), 32);
    // If each caller made its own id, there would be two writes and the store would end up with
    // only one of the ids. Each matching call adds 1, as the comparison is a bool.
    int writes = 0;
    for (const auto &call : slow->calls)
        writes += call.operation == QLatin1String("write");
    EXPECT_EQ(writes, 1);
}

TEST_F(WizardServiceTest, ProbePostsTheIdWithTheWizardHeaders)
{
    // At 20 characters the id is long enough to be kept, which makes the request body below
    // predictable.
    storage.keyStore->items.insert(SecureKeys::wizardAnonymousId,
                                   QStringLiteral("0123456789abcdef0123"));
    answer(R"({"success":true,"status":"neu","user_id":42,"mitgliedernummer":"A12345"})");
    const auto probe = runTask(wizard().checkUserStatus());
    ASSERT_TRUE(probe.has_value());
    const auto requests = backend.requestsTo("/api/public/wizard/check_status.php");
    ASSERT_EQ(requests.size(), 1);
    const RecordedRequest &request = requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, R"({"anonymous_id":"0123456789abcdef0123"})");
    // Only the start is compared, so a charset after the media type is allowed.
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglied/1.0");
    EXPECT_EQ(request.header("X-Device-Key"), "dk-4711");
    EXPECT_FALSE(request.hasHeader("Authorization"));
}

// An error status or a success field that is not the boolean true gives nothing and stays silent.
// A 200 answer of the wrong shape gives nothing too, but logs one line: the same HTML text is
// silent with 502 and logged with 200.
TEST_F(WizardServiceTest, ProbeAnswersAreReadStrictly)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        int status;
        bool present;
        bool logged;
    };
    const Case cases[] = {
        {"complete", R"({"success":true,"status":"neu","user_id":42.9,"mitgliedernummer":"A12345",
           "is_minor":true,"is_active":1})",
         200, true, false},
        {"success as text", R"({"success":"true","status":"neu"})", 200, false, false},
        {"success as number", R"({"success":1,"status":"neu"})", 200, false, false},
        {"not found", R"({"success":true})", 404, false, false},
        {"server error", "<html>oops</html>", 502, false, false},
        {"no JSON", "<html>oops</html>", 200, false, true},
        {"a list", "[1,2]", 200, false, true},
        {"user id as text", R"({"success":true,"user_id":"42"})", 200, false, true},
        {"number as a number", R"({"success":true,"mitgliedernummer":12345})", 200, false, true},
        {"stage without number", R"({"success":true,"stufen":[{"status":"offen"}]})", 200, false,
         true},
        {"stages not a list", R"({"success":true,"stufen":{"stufe":1}})", 200, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the log so that the count below belongs to this case alone.
        LoggerService::instance().resetForTests();
        answer(c.body, c.status);
        const auto probe = runTask(wizard().checkUserStatus());
        EXPECT_EQ(probe.has_value(), c.present);
        const QStringList errors = wizardErrors();
        EXPECT_EQ(errors.size(), c.logged ? 1 : 0);
        if (c.logged && !errors.isEmpty()) {
            EXPECT_TRUE(errors.first().startsWith(QStringLiteral("wizard.checkUserStatus: ")));
        }
    }

    answer(R"({"success":true,"status":"neu","user_id":42.9,"mitgliedernummer":"A12345",
               "is_minor":true,"is_active":1})");
    const auto probe = runTask(wizard().checkUserStatus());
    ASSERT_TRUE(probe.has_value());
    EXPECT_EQ(probe->status, QStringLiteral("neu"));
    // The fraction is cut off, not rounded: 42.9 becomes 42.
    EXPECT_EQ(probe->userId, 42);
    EXPECT_EQ(probe->mitgliedernummer, QStringLiteral("A12345"));
    EXPECT_TRUE(probe->isMinor);
    EXPECT_FALSE(probe->isActive); // only the boolean true counts
    EXPECT_TRUE(probe->stufen.isEmpty());
}

TEST_F(WizardServiceTest, AnUnreachableServerGivesNothingAndOneLogLine)
{
    // Unlike the 404 and 502 answers above, which log nothing, this failure leaves one error line.
    backend.setRoute("POST", "/api/public/wizard/check_status.php", FakeResponse{.drop = true});
    EXPECT_FALSE(runTask(wizard().checkUserStatus()).has_value());
    EXPECT_EQ(wizardErrors().size(), 1);
}

TEST(WizardStatusProbeStages, StageRecordsAndTheirApprovals)
{
    // The list has five entries, but the bare text is dropped, so stage 4 ends up at index 3. The
    // stage number 3.0 is accepted.
    const auto probe = WizardAnswers::statusProbe(WizardJson::parse(R"({
        "success": true,
        "stufen": [
            {"stufe": 1, "status": "geprueft", "ausgefuellt_am": "2025-08-03 14:05:00",
             "notiz": "", "approvals": [{"decision": "geprueft", "approver_name": "Anna",
             "approved_at": "2025-08-04 09:00:00"}, {"decision": "geprueft"}]},
            {"stufe": 2, "status": "ausgefuellt", "notiz": "Bitte Ausweis nachreichen",
             "approvals": [{"decision": "geprueft"}, {"decision": "geprueft"},
                           {"decision": "abgelehnt"}], "geprueft_am": "not a date"},
            {"stufe": 3.0, "approvals": [{}, "skipped"]},
            "skipped",
            {"stufe": 4, "status": "abgelehnt", "ausgefuellt_am": 20250803}
        ]
    })"));
    ASSERT_TRUE(probe.has_value());
    ASSERT_EQ(probe->stufen.size(), 4);

    const WizardStufeStatus &one = probe->stufen.at(0);
    EXPECT_EQ(one.stufe, 1);
    // The text carries no time zone and is read as local time.
    EXPECT_EQ(one.ausgefuelltAm, QDateTime(QDate(2025, 8, 3), QTime(14, 5)));
    EXPECT_EQ(one.ausgefuelltAm->timeSpec(), Qt::LocalTime);
    // An empty note counts as no note.
    EXPECT_FALSE(one.notiz.has_value());
    EXPECT_EQ(one.approvals.at(0).approverName, QStringLiteral("Anna"));
    // An approval without a name is credited to this default.
    EXPECT_EQ(one.approvals.at(1).approverName, QStringLiteral("Vorstand"));
    EXPECT_TRUE(one.isFullyApproved());

    const WizardStufeStatus &two = probe->stufen.at(1);
    EXPECT_EQ(two.notiz, QStringLiteral("Bitte Ausweis nachreichen"));
    // An unreadable date leaves the field empty and does not cost the whole record.
    EXPECT_FALSE(two.geprueftAm.has_value());
    // Two of the three decisions are approvals. That would be enough in stage 1, but the one
    // rejection outweighs them, although the status still reads "ausgefuellt".
    EXPECT_EQ(two.approvalCount(), 2);
    EXPECT_TRUE(two.isRejected());
    EXPECT_FALSE(two.isFullyApproved());

    const WizardStufeStatus &three = probe->stufen.at(2);
    EXPECT_EQ(three.status, QStringLiteral("offen"));
    ASSERT_EQ(three.approvals.size(), 1); // the default decision is an approval
    EXPECT_EQ(three.approvalCount(), 1);
    EXPECT_FALSE(three.isFullyApproved());
    EXPECT_FALSE(three.isRejected());

    const WizardStufeStatus &four = probe->stufen.at(3);
    // Rejected by its status alone, as it has no approvals list.
    EXPECT_TRUE(four.isRejected());
    EXPECT_FALSE(four.ausgefuelltAm.has_value());
}
