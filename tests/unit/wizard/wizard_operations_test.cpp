/*
 * Runs the registration service's operations against a fake backend and checks the bytes sent, the
 * result returned and the error lines logged. A table describes nine operations with their path,
 * expected body and sample answers, and the broader tests loop over it; the others look at one
 * operation in depth. The service, the logger, the device key and the clock are shared by the
 * whole process, so the fixture resets them around each test. The applicant's id is put in the key
 * store before the service is first used, which makes the bodies predictable. A few tests need no
 * backend and check the acceptance rule, the ages and the step names directly.
 */
#include "fake_backend.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/wizard/wizard_age.h"
#include "services/wizard/wizard_service.h"
#include "services/wizard/wizard_service_api.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;
using WizardOpsJson = nlohmann::ordered_json;

namespace {

const QString wizardOpsId = QStringLiteral("0123456789abcdef0123");
const QString wizardOpsBase = QStringLiteral("/api/public/wizard/");

// Asks for the instance at each call and keeps no reference to it, so a test may reset the service
// in between.
WizardService &wizardOps()
{
    return WizardService::instance();
}

// Each operation run once: true when its result counts as a success.
QCoro::Task<bool> wizardOpsStart()
{
    // These small coroutines bring results of different types down to one bool, so that the table
    // in operations() can hold them side by side.
    const auto result = co_await wizardOps().start();
    co_return result.has_value();
}
QCoro::Task<bool> wizardOpsGetState()
{
    const auto result = co_await wizardOps().getState();
    co_return result.has_value();
}
QCoro::Task<bool> wizardOpsSave()
{
    // The ordered JSON type keeps "vorname" before "nachname". A sorting one would swap them, and
    // the byte comparison of the body would fail.
    const WizardOpsJson data{{"vorname", "Erika"}, {"nachname", "Muster"}};
    co_return co_await wizardOps().saveStep(WizardStep::stufe1a, data);
}
QCoro::Task<bool> wizardOpsCheckAge()
{
    const auto result = co_await wizardOps().checkAge(QDate(2009, 3, 5));
    co_return result.has_value();
}
QCoro::Task<bool> wizardOpsCheckStatus()
{
    const auto result = co_await wizardOps().checkUserStatus();
    co_return result.has_value();
}
QCoro::Task<bool> wizardOpsFinalize()
{
    // Unlike the others, finalize() returns an outcome that exists even on failure, since it can
    // carry the server's code. Success therefore lies in its result member.
    const auto outcome = co_await wizardOps().finalize();
    co_return outcome.result.has_value();
}
QCoro::Task<bool> wizardOpsWithdraw()
{
    co_return co_await wizardOps().withdrawRequest();
}
QCoro::Task<bool> wizardOpsDelete()
{
    const auto files = co_await wizardOps().deleteLeistungsbescheid(42);
    co_return files.has_value();
}

} // namespace

// The registration API's operations against the fake backend: what goes over the wire and
// what comes back for each kind of answer.
class WizardOperationsTest : public ::testing::Test
{
protected:
    // The backend must be running before the environment is built on it, and the id must be in the
    // key store before the first request, or the service would make a new one.
    void SetUp() override
    {
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        LoggerService::instance().resetForTests();
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        WizardService::resetForTests();
        storage.keyStore->items.insert(SecureKeys::wizardAnonymousId, wizardOpsId);
        ASSERT_TRUE(dir.isValid());
        // The space in the name is there to see that it reaches the multipart header unchanged.
        notice = dir.filePath(QStringLiteral("bescheid 1.pdf"));
        QFile file(notice);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 notice");
    }
    void TearDown() override
    {
        // Some tests fix the clock; without this, the tests after them would run at that moment.
        Clock::reset();
        WizardService::resetForTests();
        DeviceKeyService::resetForTests();
        LoggerService::instance().resetForTests();
        // Ends before the backend it was built on, which is a member and goes later.
        environment.reset();
    }

    // One row of the table. The expected JSON body is "anonymous_id" followed by rest, so rest
    // either starts with a comma or is empty.
    struct Operation
    {
        const char *name;
        const char *file;
        // A function and not a task, because a coroutine runs once and the tests start the same
        // operation several times with different answers.
        std::function<QCoro::Task<bool>()> run;
        // The body after "anonymous_id".
        QByteArray rest;
        QByteArray success;
        // A key of the wrong type (empty: the operation reads none but "success").
        QByteArray wrongType;
        // Logs the status line of an unexpected status.
        bool statusLine;
    };

    // A member, unlike the other coroutines, because it needs the path of the file written in
    // SetUp().
    QCoro::Task<bool> upload()
    {
        const auto result = co_await wizardOps().uploadLeistungsbescheid(notice, "buergergeld");
        co_return result.ok;
    }

    std::vector<Operation> operations()
    {
        // The samples for wrong types show how strict the reading is: start() fails on a numeric
        // "current_step", and a deletion fails on a "file_size" that is text although the size is
        // not kept. Saving a step and withdrawing read only "success" and so have no such sample.
        // The upload's sample leaves out the "id" instead of mistyping it.
        return {
            {"start", "start.php", wizardOpsStart, "",
             R"({"success":true,"anonymous_id":"x","current_step":"1a"})",
             R"({"success":true,"anonymous_id":"x","current_step":3})", true},
            {"getState", "get_state.php", wizardOpsGetState, "",
             R"({"success":true,"current_step":"1a","data":{}})",
             R"({"success":true,"data":[1,2]})", false},
            {"saveStep", "save_step.php", wizardOpsSave,
             R"(,"step":"1a","data":{"vorname":"Erika","nachname":"Muster"})",
             R"({"success":true})", "", true},
            {"checkAge", "check_age.php", wizardOpsCheckAge, R"(,"geburtsdatum":"2009-03-05")",
             R"({"success":true,"status":"ok"})",
             R"({"success":true,"status":"ok","mitgliedernummer":12345})", false},
            {"checkUserStatus", "check_status.php", wizardOpsCheckStatus, "",
             R"({"success":true,"status":"neu","user_id":7})", R"({"success":true,"user_id":"7"})",
             false},
            {"finalize", "finalize.php", wizardOpsFinalize, "",
             R"({"success":true,"mitgliedernummer":"A10001","user_id":7,"status":"neu"})",
             R"({"success":true,"mitgliedernummer":"A10001","user_id":"7","status":"neu"})", true},
            {"withdrawRequest", "withdraw.php", wizardOpsWithdraw, "", R"({"success":true})", "",
             true},
            {"deleteLeistungsbescheid", "delete_leistungsbescheid.php", wizardOpsDelete,
             R"(,"file_id":42)", R"({"success":true,"files":[{"id":1,"file_name":"a.pdf"}]})",
             R"({"success":true,"files":[{"id":1,"file_size":"big"}]})", true},
            {"uploadLeistungsbescheid", "upload_leistungsbescheid.php", [this] { return upload(); },
             "", R"({"success":true,"files":[{"id":1,"file_name":"a.pdf"}]})",
             R"({"success":true,"files":[{"file_name":"a.pdf"}]})", true},
        };
    }

    void answer(const Operation &operation, FakeResponse response)
    {
        // Removes the previous operation's route as well, so only the path under test has this
        // answer.
        backend.clearRoutes();
        backend.setRoute("POST", wizardOpsBase + QLatin1String(operation.file), response);
    }

    // Collects what the service logged as errors since the logger was last reset. Lower levels and
    // other tags are left out, so the counts in the tests concern the wizard alone.
    QStringList wizardErrors() const
    {
        QStringList errors;
        for (const auto &entry : LoggerService::instance().buffer()) {
            if (entry.level == LogLevel::error && entry.tag == QLatin1String("WIZ"))
                errors << entry.message;
        }
        return errors;
    }

    FakeBackend backend;
    std::optional<BackendEnvironment> environment;
    FakeStorage storage;
    QTemporaryDir dir;
    QString notice;
};

TEST(WizardAcceptanceRule, OnlyTheExpectedStatusAndTheBooleanTrueCount)
{
    using Verdict = WizardService::Verdict;
    // createdToo says whether the operation also takes 201 as a success. The same body with 201 is
    // accepted or rejected on that flag alone.
    struct Case
    {
        int status;
        const char *body;
        bool createdToo;
        Verdict verdict;
    };
    // The status is judged before the body: 404 with HTML is an unexpected status and not a
    // missing object, and 500 stays a failure even with "success" true. With the right status the
    // body must be an object, so an array around a valid answer fails. Then "success" must be the
    // boolean true; the text "true" and the number 1 don't count.
    const Case cases[] = {
        {200, R"({"success":true})", false, Verdict::accepted},
        {200, R"({"success":"true"})", false, Verdict::notSuccessful},
        {200, R"({"success":1})", false, Verdict::notSuccessful},
        {200, R"({"success":false})", false, Verdict::notSuccessful},
        {200, R"({"message":"ok"})", false, Verdict::notSuccessful},
        {200, R"([{"success":true}])", false, Verdict::noObject},
        {200, "", false, Verdict::noObject},
        {201, R"({"success":true})", false, Verdict::unexpectedStatus},
        {201, R"({"success":true})", true, Verdict::accepted},
        {500, R"({"success":true})", true, Verdict::unexpectedStatus},
        {404, "<html></html>", false, Verdict::unexpectedStatus},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        JsonExchange::Answer answer;
        answer.status = c.status;
        // Parses without exceptions. The empty body and the HTML come back as discarded values and
        // are passed on as null, which judge() treats as no object.
        answer.json = WizardOpsJson::parse(c.body, nullptr, false);
        if (answer.json.is_discarded())
            answer.json = nullptr;
        EXPECT_EQ(WizardService::judge(answer, c.createdToo), c.verdict);
    }
}

TEST_F(WizardOperationsTest, EveryOperationSendsItsBytesWithTheWizardHeaders)
{
    for (const Operation &operation : operations()) {
        SCOPED_TRACE(operation.name);
        // Needed for the check that exactly one request was made, as two operations could
        // otherwise be mixed up in the count.
        backend.clearRequests();
        answer(operation, FakeResponse::json(operation.success));
        EXPECT_TRUE(runTask(operation.run()));
        const auto requests = backend.requestsTo(wizardOpsBase + QLatin1String(operation.file));
        ASSERT_EQ(requests.size(), 1);
        const RecordedRequest &request = requests.first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglied/1.0");
        EXPECT_EQ(request.header("X-Device-Key"), "dk-4711");
        // These calls identify the device by its key and send no login.
        EXPECT_FALSE(request.hasHeader("Authorization"));
        // The multipart boundary is not known in advance, so this body is searched for its parts,
        // while the JSON bodies below are compared byte for byte.
        if (QByteArray(operation.file) == "upload_leistungsbescheid.php") {
            EXPECT_TRUE(
                request.header("Content-Type").startsWith("multipart/form-data; boundary="));
            const QByteArray body = request.body;
            EXPECT_TRUE(
                body.contains("Content-Disposition: form-data; name=\"anonymous_id\"\r\n\r\n"
                              + wizardOpsId.toUtf8() + "\r\n"));
            EXPECT_TRUE(body.contains(
                "Content-Disposition: form-data; name=\"category\"\r\n\r\nbuergergeld\r\n"));
            EXPECT_TRUE(body.contains("Content-Disposition: form-data; name=\"file\"; "
                                      "filename=\"bescheid 1.pdf\""));
            EXPECT_TRUE(body.contains("Content-Type: application/octet-stream\r\n\r\n"
                                      "%PDF-1.4 notice\r\n"));
        } else {
            EXPECT_EQ(request.header("Content-Type"), "application/json");
            // For the deletion, for example, this gives
            // {"anonymous_id":"0123456789abcdef0123","file_id":42}, without spaces and with the id
            // first.
            EXPECT_EQ(request.body,
                      "{\"anonymous_id\":\"" + wizardOpsId.toUtf8() + "\"" + operation.rest + "}");
        }
    }
    // Checked once after the loop: no successful operation leaves an error line.
    EXPECT_TRUE(wizardErrors().isEmpty()) << wizardErrors().join('\n').toStdString();
}

TEST_F(WizardOperationsTest, AnswersThatAreNoSuccessGiveNothingAndTheirLogLines)
{
    // Short limits let the "late" answer, delayed by 1500 ms, miss its 400 ms without slowing the
    // test down.
    WizardService::Limits limits;
    limits.json = limits.checks = limits.finalize = 400ms;
    limits.uploadHead = 400ms;
    WizardService::setLimitsForTests(limits);

    for (const Operation &operation : operations()) {
        const QByteArray file(operation.file);
        // Finalizing and uploading follow rules of their own for status and logging, so the
        // expectations below branch on them.
        const bool finalize = file == "finalize.php";
        const bool upload = file == "upload_leistungsbescheid.php";
        struct Case
        {
            const char *name;
            FakeResponse response;
            bool success;
            int logLines;
        };
        // Finalizing accepts 201, and a body that isn't JSON gives it no line. The upload logs a
        // refusal even with status 200. For the rest, a wrong status is logged only where
        // statusLine is set, while an unreadable or late answer gives one line.
        std::vector<Case> cases = {
            {"success as text", FakeResponse::json(R"({"success":"true"})"), false, upload ? 1 : 0},
            {"not JSON", FakeResponse::json("<html>busy</html>"), false, finalize ? 0 : 1},
            {"server error", FakeResponse::json("<html>oops</html>", 500), false,
             operation.statusLine ? 1 : 0},
            {"created", FakeResponse::json(operation.success, 201), finalize,
             finalize ? 0 : (operation.statusLine ? 1 : 0)},
            {"late", FakeResponse{.body = operation.success, .delayMs = 1500}, false, 1},
        };
        // Skipped for the operations that read nothing but "success": they have no field that
        // could have the wrong type.
        if (!operation.wrongType.isEmpty())
            cases.push_back({"wrong type", FakeResponse::json(operation.wrongType), false, 1});
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(operation.name) + ": " + c.name);
            // The expected number of lines is per case, so the buffer has to start empty.
            LoggerService::instance().resetForTests();
            answer(operation, c.response);
            EXPECT_EQ(runTask(operation.run()), c.success);
            const QStringList errors = wizardErrors();
            EXPECT_EQ(errors.size(), c.logLines) << errors.join('\n').toStdString();
            for (const QString &line : errors) {
                // Holds for every failure line: it names its operation, and the applicant's id
                // does not appear in it.
                EXPECT_TRUE(line.startsWith(QStringLiteral("wizard."))) << line.toStdString();
                EXPECT_FALSE(line.contains(wizardOpsId)) << line.toStdString();
            }
        }
    }
}

TEST_F(WizardOperationsTest, LogLinesNameTheStatusAndMaskTheApplicantId)
{
    // The server echoes the id in its error text. The log line quotes that text, so the id has to
    // be masked there and comes out as <id>.
    backend.setRoute(
        "POST", wizardOpsBase + "start.php",
        FakeResponse::json("{\"error\":\"unknown id " + wizardOpsId.toUtf8() + "\"}", 500));
    EXPECT_FALSE(runTask(wizardOps().start()).has_value());
    // A dropped connection has no status, so its line carries the error right after "wizard.save:
    // " instead of an HTTP number.
    backend.setRoute("POST", wizardOpsBase + "save_step.php", FakeResponse{.drop = true});
    EXPECT_FALSE(runTask(wizardOpsSave()));
    const QStringList errors = wizardErrors();
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(0),
              QStringLiteral("wizard.start HTTP 500: {\"error\":\"unknown id <id>\"}"));
    EXPECT_TRUE(errors.at(1).startsWith(QStringLiteral("wizard.save: ")))
        << errors.at(1).toStdString();
}

TEST_F(WizardOperationsTest, StartNamesTheServersStep)
{
    struct Case
    {
        const char *step;
        WizardStep expected;
    };
    // The steps carry their JSON quotes because they are pasted into the body as they are. A name
    // the client doesn't know, such as "9" or the empty one, falls back to the intro instead of
    // failing the call.
    const Case cases[] = {{"\"intro_done\"", WizardStep::introDone},
                          {"\"3_upload\"", WizardStep::stufe3Upload},
                          {"\"1b1\"", WizardStep::stufe1b1},
                          {"\"9\"", WizardStep::intro},
                          {"\"\"", WizardStep::intro},
                          {"\"done\"", WizardStep::done}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        backend.setRoute("POST", wizardOpsBase + "start.php",
                         FakeResponse::json(QByteArray("{\"success\":true,\"anonymous_id\":\"x\","
                                                       "\"current_step\":")
                                            + c.step + "}"));
        const auto started = runTask(wizardOps().start());
        // Fatal, because the next line reads through the optional.
        ASSERT_TRUE(started.has_value());
        EXPECT_EQ(started->step, c.expected);
    }
    // Without "anonymous_id": nothing, and the exception line.
    LoggerService::instance().resetForTests();
    // An unknown step is tolerated, a missing id is not: the call fails as a whole and the failure
    // is logged.
    backend.setRoute("POST", wizardOpsBase + "start.php",
                     FakeResponse::json(R"({"success":true,"current_step":"1a"})"));
    EXPECT_FALSE(runTask(wizardOps().start()).has_value());
    ASSERT_EQ(wizardErrors().size(), 1);
    EXPECT_TRUE(wizardErrors().first().startsWith(QStringLiteral("wizard.start: ")));
}

TEST_F(WizardOperationsTest, GetStateGivesTheAnswersTheNoticesAndKeepsTheNumber)
{
    // The list of files is read leniently: an entry that is no object is passed over, 4.0 is taken
    // as the id 4, and a missing name becomes an empty one. Two of the three entries remain.
    backend.setRoute("POST", wizardOpsBase + "get_state.php",
                     FakeResponse::json(R"({"success":true,"current_step":5,
        "mitgliedernummer":"A10001","data":{"vorname":"Erika","zahlungstag":7},
        "leistungsbescheid_files":[{"id":3,"file_name":"a.pdf","file_size":10},"skipped",
                                   {"id":4.0}]})"));
    const auto state = runTask(wizardOps().getState());
    ASSERT_TRUE(state.has_value());
    // The step is handed on as raw JSON, so the number 5 arrives as a number and is not turned
    // into a step here.
    EXPECT_EQ(state->currentStep, WizardOpsJson(5));
    EXPECT_EQ(state->mitgliedernummer, QStringLiteral("A10001"));
    EXPECT_EQ(state->data.dump(), R"({"vorname":"Erika","zahlungstag":7})");
    ASSERT_EQ(state->leistungsbescheidFiles.size(), 2);
    EXPECT_EQ(state->leistungsbescheidFiles.at(0),
              (WizardBescheidFile{3, QStringLiteral("a.pdf")}));
    EXPECT_EQ(state->leistungsbescheidFiles.at(1), (WizardBescheidFile{4, QString()}));
    // The service keeps the number beyond the call, apart from the returned state.
    EXPECT_EQ(wizardOps().mitgliedernummer(), QStringLiteral("A10001"));

    // Without data, files and number: empty answers, and the number stays as it was.
    backend.setRoute("POST", wizardOpsBase + "get_state.php",
                     FakeResponse::json(R"({"success":true,"current_step":"1a","data":null,
                                            "mitgliedernummer":""})"));
    const auto empty = runTask(wizardOps().getState());
    ASSERT_TRUE(empty.has_value());
    // Null data becomes an empty object, so callers can look up keys without checking for null
    // first.
    EXPECT_TRUE(empty->data.is_object() && empty->data.empty());
    EXPECT_TRUE(empty->leistungsbescheidFiles.isEmpty());
    // An empty number in a later answer does not wipe out the one already known.
    EXPECT_EQ(wizardOps().mitgliedernummer(), QStringLiteral("A10001"));
}

TEST_F(WizardOperationsTest, CheckAgeReadsTheVerdictAndTheDuplicateCase)
{
    struct Case
    {
        // An empty status in the table means that the whole result is empty, as for the unknown
        // verdict "adult".
        const char *body;
        std::optional<WizardAgeStatus> status;
        std::optional<WizardDuplicateAction> duplicate;
        int logLines;
    };
    // A duplicate counts only with "found" true and a known action: "login" with false and
    // "banned" with true both give none, and the verdict still stands. An unknown status empties
    // the result without a log line. A "duplicate" that is an array is an answer of the wrong
    // shape, so it empties the result and is logged.
    const Case cases[] = {
        {R"({"success":true,"status":"ok"})", WizardAgeStatus::ok, std::nullopt, 0},
        {R"({"success":true,"status":"minor","duplicate":{"found":true,"action":"pending"}})",
         WizardAgeStatus::minor, WizardDuplicateAction::pending, 0},
        {R"({"success":true,"status":"ok","duplicate":{"found":false,"action":"login"}})",
         WizardAgeStatus::ok, std::nullopt, 0},
        {R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"banned"}})",
         WizardAgeStatus::ok, std::nullopt, 0},
        {R"({"success":true,"status":"ok","duplicate":{"found":true,"action":"call_us"}})",
         WizardAgeStatus::ok, WizardDuplicateAction::callUs, 0},
        {R"({"success":true,"status":"adult"})", std::nullopt, std::nullopt, 0},
        {R"({"success":true,"status":"ok","duplicate":[{"found":true}]})", std::nullopt,
         std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        LoggerService::instance().resetForTests();
        backend.setRoute("POST", wizardOpsBase + "check_age.php", FakeResponse::json(c.body));
        const auto result = runTask(wizardOps().checkAge(QDate(2000, 1, 1)));
        // Fatal, so that *c.status below is read only when the table has one.
        ASSERT_EQ(result.has_value(), c.status.has_value());
        if (result) {
            EXPECT_EQ(result->status, *c.status);
            EXPECT_EQ(result->duplicateAction, c.duplicate);
        }
        EXPECT_EQ(wizardErrors().size(), c.logLines);
    }
}

TEST_F(WizardOperationsTest, ATooYoungVerdictBlocksTheInstallationUntilTheSixteenthBirthday)
{
    backend.setRoute("POST", wizardOpsBase + "check_age.php",
                     FakeResponse::json(R"({"success":true,"status":"too_young"})"));
    // The end of the block follows from the birth date: 17 May 2010 plus 16 years is 17 May 2026,
    // at midnight. It is stored as text with milliseconds and no time zone.
    const auto result = runTask(wizardOps().checkAge(QDate(2010, 5, 17)));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->status, WizardAgeStatus::tooYoung);
    EXPECT_EQ(storage.preferences->values.value(PreferenceKeys::wizardBlockedUnder16Until),
              QVariant(QStringLiteral("2026-05-17T00:00:00.000")));

    struct Case
    {
        QDateTime now;
        bool blocked;
    };
    // The edge is exact: one second before midnight the device is still blocked, at midnight it is
    // free. The free case must come last, because it removes the stored moment that the others
    // need.
    const Case cases[] = {
        {QDateTime(QDate(2026, 1, 10), QTime(9, 0)), true},
        {QDateTime(QDate(2026, 5, 16), QTime(23, 59, 59)), true},
        {QDateTime(QDate(2026, 5, 17), QTime(0, 0)), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        Clock::setFixed(c.now);
        EXPECT_EQ(runTask(wizardOps().isDeviceBlocked()), c.blocked);
        // Asking is not without effect: isDeviceBlocked() deletes a moment that has passed and
        // leaves one that still lies ahead.
        EXPECT_EQ(storage.preferences->values.contains(PreferenceKeys::wizardBlockedUnder16Until),
                  c.blocked);
    }
    // Once removed, nothing is left to tell.
    EXPECT_FALSE(runTask(wizardOps().deviceBlockedUntil()).has_value());

    // An unreadable moment blocks nothing; a failing store reaches the caller.
    storage.preferences->values.insert(PreferenceKeys::wizardBlockedUnder16Until,
                                       QStringLiteral("soon"));
    // A stored text that is no date is treated like no block at all, so a damaged entry cannot
    // lock the device for good.
    EXPECT_FALSE(runTask(wizardOps().isDeviceBlocked()));
    // A store that fails is a different matter from a bad entry: the answer is then unknown, and
    // the error is passed on instead of a guess.
    storage.preferences->failReads = true;
    EXPECT_ANY_THROW(runTask(wizardOps().isDeviceBlocked()));
}

TEST(WizardAges, ExactYearsAndTheSixteenthBirthday)
{
    // The difference in years is 16, but the birthday in May has not come yet, so one is taken
    // off: 15.
    EXPECT_EQ(wizardComputeAge(QDate(2010, 5, 17), QDate(2026, 1, 10)), 15);
    EXPECT_EQ(wizardComputeAge(QDate(2010, 5, 17), QDate(2026, 5, 16)), 15);
    EXPECT_EQ(wizardComputeAge(QDate(2010, 5, 17), QDate(2026, 5, 17)), 16);
    // In a year without 29 February the birthday counts from 1 March: on 28 February 2026 the age
    // is still 17, a day later 18.
    EXPECT_EQ(wizardComputeAge(QDate(2008, 2, 29), QDate(2026, 2, 28)), 17);
    EXPECT_EQ(wizardComputeAge(QDate(2008, 2, 29), QDate(2026, 3, 1)), 18);
    EXPECT_EQ(wizardSixteenthBirthday(QDate(2010, 5, 17)),
              QDateTime(QDate(2026, 5, 17), QTime(0, 0)));
    // A 29 February birth whose 16th year has no such day (2100 is no leap year): the
    // birthday counts from 1 March.
    EXPECT_EQ(wizardSixteenthBirthday(QDate(2008, 2, 29)).date(), QDate(2024, 2, 29));
    // 2084 + 16 = 2100, where 29 February does not exist. The 2008 birth above reaches 2024, a
    // leap year, and keeps its day.
    EXPECT_EQ(wizardSixteenthBirthday(QDate(2084, 2, 29)).date(), QDate(2100, 3, 1));
}

TEST_F(WizardOperationsTest, FinalizeReadsItsAnswerLeniently)
{
    struct Case
    {
        const char *name;
        FakeResponse response;
        bool success;
        // The server's reason for a refusal, empty when the answer has none. It is compared as an
        // optional, so an empty text would not pass for a missing code.
        std::optional<QString> code;
        int logLines;
    };
    // The code is read whatever the status: a refusal with 200 gives it without a log line, one
    // with 423 gives it and logs the status. An accepted answer that lacks the user id is still a
    // failure, because the result cannot be built without it.
    const Case cases[] = {
        {"created",
         FakeResponse::json(R"({"success":true,"mitgliedernummer":"A10001",
            "user_id":7,"status":"neu","is_minor":true,"message":"Danke"})",
                            201),
         true, std::nullopt, 0},
        {"refused", FakeResponse::json(R"({"success":false,"code":"too_many_withdrawals"})"), false,
         QStringLiteral("too_many_withdrawals"), 0},
        {"gateway", FakeResponse::json("<html>Bad Gateway</html>", 502), false, std::nullopt, 1},
        {"refused with status", FakeResponse::json(R"({"success":false,"code":"locked"})", 423),
         false, QStringLiteral("locked"), 1},
        {"no user id", FakeResponse::json(R"({"success":true,"mitgliedernummer":"A10001",
            "status":"neu"})"),
         false, std::nullopt, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoggerService::instance().resetForTests();
        backend.setRoute("POST", wizardOpsBase + "finalize.php", c.response);
        const WizardFinalizeOutcome outcome = runTask(wizardOps().finalize());
        EXPECT_EQ(outcome.result.has_value(), c.success);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(wizardErrors().size(), c.logLines);
        // Only "created" succeeds, so its values can be written here directly. On the other cases
        // the result is empty and must not be read.
        if (c.success) {
            EXPECT_EQ(outcome.result->mitgliedernummer, QStringLiteral("A10001"));
            EXPECT_TRUE(outcome.result->isMinor);
            EXPECT_EQ(outcome.result->message, QStringLiteral("Danke"));
        }
    }
}

TEST_F(WizardOperationsTest, UploadFailuresCarryTheirStatusAndMessage)
{
    struct Case
    {
        const char *name;
        FakeResponse response;
        // The HTTP status, or 0 when the upload ended without an answer.
        std::optional<int> status;
        std::optional<QString> message;
    };
    // A message that is a number is turned into text, 42 into "42", and so still reaches the user.
    // A refusal with status 200 keeps that status and has no message, which leaves the wording to
    // the caller.
    const Case cases[] = {
        {"too large", FakeResponse::json(R"({"success":false,"message":"Gesamtlimit"})", 413), 413,
         QStringLiteral("Gesamtlimit")},
        {"too many", FakeResponse::json(R"({"success":false,"message":42})", 409), 409,
         QStringLiteral("42")},
        {"refused", FakeResponse::json(R"({"success":false})"), 200, std::nullopt},
        {"lost connection", FakeResponse{.drop = true}, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend.setRoute("POST", wizardOpsBase + "upload_leistungsbescheid.php", c.response);
        const auto result = runTask(wizardOps().uploadLeistungsbescheid(notice, "alg1"));
        EXPECT_FALSE(result.ok);
        // A failed upload returns no list. An empty one here does not mean that the server has no
        // notices, so a caller should keep the list it had.
        EXPECT_TRUE(result.files.isEmpty());
        EXPECT_EQ(result.statusCode, c.status);
        EXPECT_EQ(result.message, c.message);
    }
    // A file that cannot be read is not sent.
    backend.clearRequests();
    // Gives status 0 like a lost connection, so the status alone does not tell the two apart.
    const auto unreadable =
        runTask(wizardOps().uploadLeistungsbescheid(dir.filePath("missing.pdf"), "alg1"));
    EXPECT_FALSE(unreadable.ok);
    EXPECT_EQ(unreadable.statusCode, 0);
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST_F(WizardOperationsTest, UploadLimitsEndAStalledAnswer)
{
    // The upload has two waits, one for the head of the answer and one for its body. They are set
    // apart here so that each can be seen to end the call.
    WizardService::Limits limits;
    limits.uploadHead = 400ms;
    limits.uploadBody = 300ms;
    WizardService::setLimitsForTests(limits);
    const QByteArray success = R"({"success":true,"files":[{"id":1,"file_name":"a.pdf"}]})";
    struct Case
    {
        const char *name;
        FakeResponse response;
        bool ok;
    };
    // 150 ms lie within the 400 for the head, 1500 do not. With stallAfter the head arrives and
    // the body stops after 0 or 10 bytes, so the limit of 300 ms for the body has to end the call;
    // having received a part of it does not help.
    const Case cases[] = {
        // The head comes within its wait, the body after it without pausing.
        {"in time", FakeResponse{.body = success, .delayMs = 150}, true},
        {"no head", FakeResponse{.body = success, .delayMs = 1500}, false},
        {"head, then nothing", FakeResponse{.body = success, .stallAfter = 0}, false},
        {"half a body, then nothing", FakeResponse{.body = success, .stallAfter = 10}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoggerService::instance().resetForTests();
        backend.setRoute("POST", wizardOpsBase + "upload_leistungsbescheid.php", c.response);
        // The outer limit of 5 s is far above both waits, so an upload that the service itself
        // failed to end would show up as a failure here.
        const auto result = runTask(wizardOps().uploadLeistungsbescheid(notice, "alg1"), 5s);
        EXPECT_EQ(result.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(result.statusCode, 0);
            EXPECT_EQ(wizardErrors().size(), 1);
        }
    }
}

TEST_F(WizardOperationsTest, TheUploadTrustsTheSystemRootsAndTheJsonCallsThePinnedOnes)
{
    const QByteArray success = R"({"success":true,"files":[{"id":1,"file_name":"a.pdf"}]})";
    // The routes belong to the backend and not to the environment, so they stay in place when the
    // loop exchanges the environment.
    backend.setRoute("POST", wizardOpsBase + "upload_leistungsbescheid.php",
                     FakeResponse::json(success));
    backend.setRoute("POST", wizardOpsBase + "save_step.php",
                     FakeResponse::json(R"({"success":true})"));
    struct Case
    {
        BackendEnvironment::Trust trust;
        bool upload;
        bool save;
    };
    // Each setting lets one kind of call through and stops the other. Success in both columns
    // would mean that the two kinds share their trust settings.
    const Case cases[] = {{BackendEnvironment::Trust::System, true, false},
                          {BackendEnvironment::Trust::Pinned, false, true}};
    for (const Case &c : cases) {
        environment.reset();
        environment.emplace(backend, c.trust);
        // The service starts anew with each environment, so nothing it holds from the first case
        // serves the second.
        WizardService::resetForTests();
        EXPECT_EQ(runTask(wizardOps().uploadLeistungsbescheid(notice, "alg1")).ok, c.upload);
        EXPECT_EQ(runTask(wizardOpsSave()), c.save);
    }
}

TEST_F(WizardOperationsTest, ResetLocalForgetsTheApplicantButKeepsTheBlock)
{
    backend.setRoute("POST", wizardOpsBase + "get_state.php",
                     FakeResponse::json(R"({"success":true,"mitgliedernummer":"A10001"})"));
    // Loads the number and the id into the service first. Without this there would be nothing in
    // memory to forget, and the checks below would prove little.
    ASSERT_TRUE(runTask(wizardOps().getState()).has_value());
    ASSERT_EQ(wizardOps().anonymousId(), wizardOpsId);
    storage.preferences->values.insert(PreferenceKeys::wizardBlockedUnder16Until,
                                       QStringLiteral("2030-01-01T00:00:00.000"));
    runTask(wizardOps().resetLocal());
    EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::wizardAnonymousId));
    EXPECT_FALSE(wizardOps().anonymousId().has_value());
    EXPECT_FALSE(wizardOps().mitgliedernummer().has_value());
    // The block belongs to the device and not to the applicant, so starting over does not get
    // round the age limit.
    EXPECT_TRUE(storage.preferences->values.contains(PreferenceKeys::wizardBlockedUnder16Until));
    // The next request makes a new id.
    const QString fresh = runTask(wizardOps().ensureId());
    // A new id has 32 characters, the stored one only 20, so the length alone already shows that
    // this is not the old one.
    EXPECT_EQ(fresh.size(), 32);
    EXPECT_NE(fresh, wizardOpsId);
}

TEST_F(WizardOperationsTest, AnIdTheKeyStoreKeptIsRemovedBeforeItIsNextUsed)
{
    // Brings the stored id into memory, so the reset has two places to clear.
    ASSERT_EQ(runTask(wizardOps().ensureId()), wizardOpsId);
    // From here on the key store refuses to remove anything, as a locked one does.
    storage.keyStore->removeFailure = KeyStoreError::Kind::Locked;
    // Through the wizard's operations: no error, but false and a log line naming the store.
    WizardServiceApi operations;
    EXPECT_FALSE(runTask(operations.resetLocal()));
    // The memory is cleared even though the store could not be, so the old id is out of use at
    // once.
    EXPECT_FALSE(wizardOps().anonymousId().has_value());
    // The rest of the test depends on this: the old id is still stored and could be picked up
    // again by mistake.
    ASSERT_TRUE(storage.keyStore->items.contains(SecureKeys::wizardAnonymousId));
    bool logged = false;
    for (const auto &entry : LoggerService::instance().buffer())
        logged = logged
                 || (entry.tag == QLatin1String("WIZ") && entry.level == LogLevel::error
                     && entry.message.contains(QLatin1String("key store locked")));
    EXPECT_TRUE(logged);

    // Still locked: the old id is never handed out, the caller hears of the store.
    EXPECT_THROW(runTask(wizardOps().ensureId()), KeyStoreError);
    // The failed attempt changed nothing in the store: no new id was written over the old one.
    EXPECT_TRUE(storage.keyStore->items.contains(SecureKeys::wizardAnonymousId));
    // Unlocked: removed first, then a new id.
    storage.keyStore->removeFailure.reset();
    const QString fresh = runTask(wizardOps().ensureId());
    EXPECT_EQ(fresh.size(), 32);
    EXPECT_NE(fresh, wizardOpsId);
    // The new id is in the store as well as in memory, so it survives a restart of the service.
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::wizardAnonymousId), fresh);
    // Removed once: a later first use reads the new id.
    WizardService::resetForTests();
    // The removal still owed was done once and is not repeated. If it were, this first use after
    // the reset would delete the new id and make yet another.
    EXPECT_EQ(runTask(wizardOps().ensureId()), fresh);
}

TEST(WizardSteps, WireNamesRoundTrip)
{
    // Walks the enum by number, which relies on its values running without gaps from 0 to done,
    // the last one. A new step put before done is covered without a change here.
    for (int i = 0; i <= int(WizardStep::done); ++i) {
        const auto step = WizardStep(i);
        // A name that cannot be read back turns into intro, so a step with a missing or misspelt
        // name fails this comparison, intro itself excepted.
        EXPECT_EQ(wizardStepFromName(wizardStepName(step)), step) << i;
    }
    EXPECT_EQ(wizardStepName(WizardStep::stufe3Upload), QStringLiteral("3_upload"));
    EXPECT_EQ(wizardStepFromName(u"9"), WizardStep::intro);
    // The stage is the leading number of the step, so the sub-steps share it: 1b1 belongs to 1 and
    // 3_upload to 3. The intro comes before the stages and gives 0.
    EXPECT_EQ(wizardStageNumber(WizardStep::stufe1b1), 1);
    EXPECT_EQ(wizardStageNumber(WizardStep::stufe3Upload), 3);
    EXPECT_EQ(wizardStageNumber(WizardStep::intro), 0);
}
