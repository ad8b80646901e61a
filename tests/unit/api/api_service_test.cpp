#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/core/app_settings.h"
#include "services/core/device_key_service.h"
#include "services/core/logger_service.h"
#include "services/core/storage_keys.h"
#include "services/core/user_friendly_error.h"
#include "services/net/api_result.h"
#include "services/net/circuit_breaker_open_exception.h"
#include "services/net/network_error.h"
#include "services/net/network_resilience.h"
#include "support/api_service_fixture.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;
using ApiMap = ApiService::Map;

// One operation of the REST client with the request it must send.
struct ApiOperationCase
{
    const char *name;
    std::function<QCoro::Task<ApiMap>(ApiService &)> call;
    QByteArray method;
    QString path;
    QByteArray body; // exact bytes; empty for a GET
    // The failure map's message for operations that catch their failures; nullptr when
    // failures reach the caller.
    const char *caughtMessage = nullptr;
    // Only "Content-Type" and "User-Agent": no device key, no token.
    bool basicHeadersOnly = false;
};

void PrintTo(const ApiOperationCase &operation, std::ostream *out)
{
    *out << operation.name;
}

namespace {

std::vector<ApiOperationCase> apiOperationCases()
{
    const QString number = QStringLiteral("M-1001");
    PersonalDataUpdate stageOne;
    stageOne.vorname = QStringLiteral("Erika");
    stageOne.nachname = QStringLiteral("Muster");
    stageOne.strasse = QStringLiteral("Hauptstraße");
    stageOne.hausnummer = QStringLiteral("5a");
    stageOne.plz = QStringLiteral("10115");
    stageOne.ort = QStringLiteral("Berlin");
    stageOne.email = QString(); // given but empty: not sent
    stageOne.geschlecht = QStringLiteral("w");

    // A stage that edits only the membership kind hands in what it loaded for the rest.
    PersonalDataUpdate stageTwo = stageOne;
    stageTwo.vorname2 = QStringLiteral("Maria");
    stageTwo.bundesland = QStringLiteral("Berlin");
    stageTwo.land = QStringLiteral("Deutschland");
    stageTwo.telefonMobil = QStringLiteral("+4915112345678");
    stageTwo.telefonFix = QStringLiteral("030123456");
    stageTwo.geburtsname = QStringLiteral("Beispiel");
    stageTwo.email = QStringLiteral("erika@example.org");
    stageTwo.geburtsdatum = QStringLiteral("1990-02-01");
    stageTwo.geburtsort = QStringLiteral("Köln");
    stageTwo.familienstand = QStringLiteral("ledig");
    stageTwo.staatsangehoerigkeit = QStringLiteral("deutsch");
    stageTwo.aufenthaltsstatus = QStringLiteral("staatsbuerger");
    stageTwo.muttersprache = QStringLiteral("Deutsch");
    stageTwo.mitgliedsart = QStringLiteral("ordentlich");

    ApiMap logs = ApiMap::array();
    logs.push_back({{"timestamp", "2025-03-01T10:00:00.000"},
                    {"level", "INFO"},
                    {"tag", "DASH"},
                    {"message", "Dashboard opened"}});

    using E = QByteArray;
    return {
        {"requestLoginApproval", [=](ApiService &api) { return api.requestLoginApproval(number); },
         "POST", "/api/auth/login_request.php",
         E(R"({"mitgliedernummer":"M-1001","device_id":"0123456789abcdef0123456789abcdef"})"),
         "Request failed"},
        {"checkApprovalStatus",
         [](ApiService &api) { return api.checkApprovalStatus(QStringLiteral("rq-77")); }, "POST",
         "/api/auth/check_approval.php", E(R"({"request_token":"rq-77"})"), "Check failed"},
        {"getProfile", [=](ApiService &api) { return api.getProfile(number); }, "POST",
         "/api/auth/get_profile.php", E(R"({"mitgliedernummer":"M-1001"})")},
        {"getAccountStatus", [=](ApiService &api) { return api.getAccountStatus(number); }, "POST",
         "/api/auth/account_status.php", E(R"({"mitgliedernummer":"M-1001"})")},
        {"getMyDevices", [](ApiService &api) { return api.getMyDevices(); }, "GET",
         "/api/auth/my_devices.php", E()},
        {"getMySessions", [](ApiService &api) { return api.getMySessions(); }, "GET",
         "/api/auth/my_sessions.php", E()},
        {"revokeMySession", [](ApiService &api) { return api.revokeMySession(42); }, "POST",
         "/api/auth/revoke_my_session.php", E(R"({"session_id":42})")},
        {"changeEmail",
         [=](ApiService &api) {
             return api.changeEmail(number, QStringLiteral("neu@example.org"),
                                    QStringLiteral("geheim\"1"));
         },
         "POST", "/api/auth/change_email.php",
         E(R"({"mitgliedernummer":"M-1001","password":"geheim\"1","new_email":"neu@example.org"})")},
        {"updateProfile",
         [=](ApiService &api) {
             return api.updateProfile(
                 {number,
                  {QStringLiteral("Erika"), QStringLiteral("Muster"), QStringLiteral("Hauptstraße"),
                   QStringLiteral("5a"), QStringLiteral("10115"), QStringLiteral("Berlin"),
                   QStringLiteral("+4915112345678"), QStringLiteral("030123456")}});
         },
         "POST", "/api/auth/update_profile.php",
         E(R"({"mitgliedernummer":"M-1001","vorname":"Erika","nachname":"Muster",)"
           R"("strasse":"Hauptstraße","hausnummer":"5a","plz":"10115","ort":"Berlin",)"
           R"("telefon_mobil":"+4915112345678","telefon_fix":"030123456"})")},
        {"getMyDokumente", [](ApiService &api) { return api.getMyDokumente(); }, "GET",
         "/api/auth/my_dokumente.php", E()},
        {"downloadMyDokument", [](ApiService &api) { return api.downloadMyDokument(7); }, "POST",
         "/api/auth/my_dokumente_download.php", E(R"({"id":7})")},
        {"acceptDocument", [](ApiService &api) { return api.acceptDocument(2); }, "POST",
         "/api/auth/accept_document.php", E(R"({"stufe":2})")},
        {"getMyVerwarnungen", [](ApiService &api) { return api.getMyVerwarnungen(); }, "GET",
         "/api/auth/my_verwarnungen.php", E()},
        {"getMyVerifizierung", [](ApiService &api) { return api.getMyVerifizierung(); }, "GET",
         "/api/member/verifizierung_list.php", E()},
        {"updatePersonalData_required",
         [=](ApiService &api) { return api.updatePersonalData(stageOne); }, "POST",
         "/api/member/update_personal_data.php",
         E(R"({"vorname":"Erika","vorname2":"","nachname":"Muster","strasse":"Hauptstraße",)"
           R"("hausnummer":"5a","plz":"10115","ort":"Berlin","bundesland":"","land":"",)"
           R"("telefon_mobil":"","telefon_fix":"","geschlecht":"w"})")},
        {"updatePersonalData_loadedValues",
         [=](ApiService &api) { return api.updatePersonalData(stageTwo); }, "POST",
         "/api/member/update_personal_data.php",
         E(R"({"vorname":"Erika","vorname2":"Maria","nachname":"Muster",)"
           R"("strasse":"Hauptstraße","hausnummer":"5a","plz":"10115","ort":"Berlin",)"
           R"("bundesland":"Berlin","land":"Deutschland","telefon_mobil":"+4915112345678",)"
           R"("telefon_fix":"030123456","geburtsname":"Beispiel","email":"erika@example.org",)"
           R"("geburtsdatum":"1990-02-01","geburtsort":"Köln","geschlecht":"w",)"
           R"("familienstand":"ledig","staatsangehoerigkeit":"deutsch",)"
           R"("aufenthaltsstatus":"staatsbuerger","muttersprache":"Deutsch",)"
           R"("mitgliedsart":"ordentlich"})")},
        {"updateFinanzielleSituation",
         [](ApiService &api) {
             return api.updateFinanzielleSituation(QStringLiteral("buergergeld"));
         },
         "POST", "/api/member/update_finanzielle_situation.php",
         E(R"({"finanzielle_situation":"buergergeld"})")},
        {"updateZahlungsdaten_withDay",
         [](ApiService &api) { return api.updateZahlungsdaten(QStringLiteral("lastschrift"), 15); },
         "POST", "/api/member/update_zahlungsdaten.php",
         E(R"({"zahlungsmethode":"lastschrift","zahlungstag":15})")},
        {"updateZahlungsdaten_withoutDay",
         [](ApiService &api) {
             return api.updateZahlungsdaten(QStringLiteral("ueberweisung"), std::nullopt);
         },
         "POST", "/api/member/update_zahlungsdaten.php",
         E(R"({"zahlungsmethode":"ueberweisung"})")},
        {"updateMitgliedschaftsbeginn_withDate",
         [](ApiService &api) {
             return api.updateMitgliedschaftsbeginn(QStringLiteral("datum"),
                                                    QStringLiteral("2025-04-01"));
         },
         "POST", "/api/member/update_mitgliedschaftsbeginn.php",
         E(R"({"mitgliedschaftsbeginn_option":"datum","mitgliedschaftsbeginn_datum":"2025-04-01"})")},
        {"updateMitgliedschaftsbeginn_withoutDate",
         [](ApiService &api) {
             return api.updateMitgliedschaftsbeginn(QStringLiteral("sofort"), std::nullopt);
         },
         "POST", "/api/member/update_mitgliedschaftsbeginn.php",
         E(R"({"mitgliedschaftsbeginn_option":"sofort"})")},
        {"startChat", [=](ApiService &api) { return api.startChat(number); }, "POST",
         "/api/chat/start.php", E(R"({"mitgliedernummer":"M-1001","subject":"Support"})")},
        {"getSupportStatus", [](ApiService &api) { return api.getSupportStatus(); }, "POST",
         "/api/chat/support_status.php", E("{}")},
        {"getChatMessages", [=](ApiService &api) { return api.getChatMessages(12, number); },
         "POST", "/api/chat/messages.php",
         E(R"({"conversation_id":12,"mitgliedernummer":"M-1001"})")},
        {"sendChatMessage",
         [=](ApiService &api) {
             return api.sendChatMessage(12, number, QStringLiteral("Hallo \"Team\"\nü"));
         },
         "POST", "/api/chat/send.php",
         E(R"({"conversation_id":12,"mitgliedernummer":"M-1001","message":"Hallo \"Team\"\nü"})")},
        {"markMessagesRead",
         [=](ApiService &api) {
             return api.markMessagesRead(12, {5, 6}, number);
         },
         "POST", "/api/chat/mark_read.php",
         E(R"({"conversation_id":12,"mitgliedernummer":"M-1001","status":"read","message_ids":[5,6]})"),
         "Mark read failed"},
        {"reactToMessage",
         [=](ApiService &api) { return api.reactToMessage(12, 5, number, QStringLiteral("👍")); },
         "POST", "/api/chat/react.php",
         E(R"({"conversation_id":12,"message_id":5,"mitgliedernummer":"M-1001","reaction":"👍"})")},
        {"downloadChatAttachment",
         [=](ApiService &api) { return api.downloadChatAttachment(99, number); }, "POST",
         "/api/chat/download.php", E(R"({"attachment_id":99,"mitgliedernummer":"M-1001"})"),
         "Download failed"},
        {"pushLogs",
         [=](ApiService &api) {
             return api.pushLogs(QStringLiteral("dev-1"), logs, QStringLiteral("vereins-pc"),
                                 number, QStringLiteral("macos Debian 12"));
         },
         "POST", "/api/logs/store.php",
         E(R"({"mitgliedernummer":"M-1001","device_id":"dev-1","machine_name":"vereins-pc",)"
           R"("platform":"macos Debian 12","logs":[{"timestamp":"2025-03-01T10:00:00.000",)"
           R"("level":"INFO","tag":"DASH","message":"Dashboard opened"}]})"),
         "Push logs failed"},
        {"submitBugReport",
         [](ApiService &api) { return api.submitBugReport(QStringLiteral("Absturz")); }, "POST",
         "/api/public/bug_report.php",
         E(R"({"description":"Absturz","mitgliedernummer":"M-1001"})"), "Could not send report",
         true},
        {"sendHeartbeat_measured",
         [=](ApiService &api) {
             return api.sendHeartbeat(number, QStringLiteral("wifi"), 42, QStringLiteral("good"));
         },
         "POST", "/api/auth/heartbeat.php",
         E(R"({"mitgliedernummer":"M-1001","connection_type":"wifi","latency_ms":42,"network_quality":"good"})")},
        {"sendHeartbeat_withoutLatency",
         [=](ApiService &api) {
             return api.sendHeartbeat(number, QStringLiteral("wifi"), std::nullopt, std::nullopt);
         },
         "POST", "/api/auth/heartbeat.php",
         E(R"({"mitgliedernummer":"M-1001","connection_type":"wifi"})")},
    };
}

// How an answer must reach the caller.
enum class ApiExpected { AsSent, Malformed, Unreachable };

struct ApiAnswerShape
{
    const char *name;
    FakeResponse response;
    ApiExpected expected;
};

std::vector<ApiAnswerShape> apiAnswerShapes()
{
    FakeResponse html = FakeResponse::json("<html><body>Wartung</body></html>", 500);
    html.contentType = "text/html";
    FakeResponse drop;
    drop.drop = true;
    return {
        {"success", FakeResponse::json(R"({"success":true,"data":{"user":{"name":"Erika"}}})"),
         ApiExpected::AsSent},
        {"failure with message",
         FakeResponse::json(R"({"success":false,"message":"Nicht erlaubt"})", 400),
         ApiExpected::AsSent},
        {"missing fields", FakeResponse::json("{}"), ApiExpected::AsSent},
        {"wrong types", FakeResponse::json(R"({"success":"1","days_remaining":"12","data":[]})"),
         ApiExpected::AsSent},
        {"401", FakeResponse::json(R"({"success":false,"message":"Token expired"})", 401),
         ApiExpected::AsSent},
        {"403", FakeResponse::json(R"({"success":false,"message":"Forbidden"})", 403),
         ApiExpected::AsSent},
        {"503 with JSON", FakeResponse::json(R"({"success":false,"message":"Wartung"})", 503),
         ApiExpected::AsSent},
        {"500 with HTML", html, ApiExpected::Malformed},
        {"JSON that is no object", FakeResponse::json("[1,2]"), ApiExpected::Malformed},
        {"cut-off JSON", FakeResponse::json(R"({"success":tr)"), ApiExpected::Malformed},
        {"dropped connection", drop, ApiExpected::Unreachable},
    };
}

} // namespace

class ApiOperationTest : public ApiServiceTest,
                         public ::testing::WithParamInterface<ApiOperationCase>
{
};

TEST_P(ApiOperationTest, SendsItsRequestWithTheCommonHeaders)
{
    const ApiOperationCase &operation = GetParam();
    backend.setRoute(operation.method, operation.path,
                     FakeResponse::json(R"({"success":true,"message":"ok"})"));

    const ApiMap answer = runTask(operation.call(api()));

    EXPECT_EQ(answer, ApiMap::parse(R"({"success":true,"message":"ok"})"));
    const auto requests = backend.requestsTo(operation.path);
    ASSERT_EQ(requests.size(), 1);
    const RecordedRequest &request = requests.first();
    EXPECT_EQ(request.method, operation.method);
    EXPECT_EQ(request.body, operation.body);
    EXPECT_TRUE(request.header("Content-Type").startsWith("application/json"))
        << request.header("Content-Type").constData();
    EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglied/1.0");
    if (operation.basicHeadersOnly) {
        EXPECT_FALSE(request.hasHeader("X-Device-Key"));
        EXPECT_FALSE(request.hasHeader("Authorization"));
    } else {
        EXPECT_EQ(request.header("X-Device-Key"), "dk-4711");
        EXPECT_EQ(request.header("Authorization"), "Bearer at-1");
    }
}

TEST_P(ApiOperationTest, HandsOnAnyObjectWhateverTheStatusAndFailsOnAnythingElse)
{
    const ApiOperationCase &operation = GetParam();
    for (const ApiAnswerShape &shape : apiAnswerShapes()) {
        SCOPED_TRACE(shape.name);
        NetworkResilience::resetForTests();
        backend.clearRequests();
        // Standing, not one-shot: Qt sends a GET again once when its connection drops.
        backend.setRoute(operation.method, operation.path, shape.response);
        const qsizetype logged = LoggerService::instance().buffer().size();

        std::optional<ApiMap> answer;
        std::exception_ptr failure;
        try {
            answer = runTask(operation.call(api()));
        } catch (...) {
            failure = std::current_exception();
        }

        if (shape.expected == ApiExpected::AsSent) {
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(*answer, ApiMap::parse(shape.response.body.toStdString()));
            EXPECT_TRUE(apiErrorsSince(logged).isEmpty());
        } else if (operation.caughtMessage) {
            ASSERT_TRUE(answer.has_value());
            EXPECT_EQ(*answer, failureMap(operation.caughtMessage));
            EXPECT_EQ(apiErrorsSince(logged).size(), 1);
        } else {
            ASSERT_TRUE(failure);
            try {
                std::rethrow_exception(failure);
            } catch (const NetworkError &error) {
                if (shape.expected == ApiExpected::Malformed) {
                    EXPECT_EQ(error.kind(), NetworkError::Kind::Format);
                }
            } catch (...) {
                ADD_FAILURE() << "not a NetworkError";
            }
        }
        // The client never refreshes by itself, whatever the status.
        EXPECT_TRUE(backend.requestsTo(QStringLiteral("/api/auth/refresh.php")).isEmpty());
    }
}

TEST_P(ApiOperationTest, AnOpenBreakerRefusesWithoutSending)
{
    const ApiOperationCase &operation = GetParam();
    openBreaker();
    std::optional<ApiMap> answer;
    try {
        answer = runTask(operation.call(api()));
        EXPECT_NE(operation.caughtMessage, nullptr) << "the refusal must reach the caller";
    } catch (const CircuitBreakerOpenException &) {
        EXPECT_EQ(operation.caughtMessage, nullptr);
    }
    if (operation.caughtMessage) {
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, failureMap(operation.caughtMessage));
    }
    EXPECT_TRUE(backend.requestsTo(operation.path).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Operations, ApiOperationTest, ::testing::ValuesIn(apiOperationCases()),
                         [](const ::testing::TestParamInfo<ApiOperationCase> &testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST_F(ApiServiceTest, MemberDataAndTheLoginRequestEndAtTheRequestLimit)
{
    EXPECT_EQ(ApiService::requestLimit, 30s);
    api().setRequestLimitForTests(200ms);
    // Operations on the member's own data and the login request; the others keep their own
    // limits (the approval check, the problem report) or none yet.
    const QStringList limited = {"requestLoginApproval",
                                 "getProfile",
                                 "getAccountStatus",
                                 "getMyDevices",
                                 "getMySessions",
                                 "revokeMySession",
                                 "changeEmail",
                                 "updateProfile",
                                 "getMyDokumente",
                                 "downloadMyDokument",
                                 "acceptDocument",
                                 "getMyVerwarnungen",
                                 "getMyVerifizierung",
                                 "updatePersonalData_required",
                                 "updateFinanzielleSituation",
                                 "updateZahlungsdaten_withDay",
                                 "updateMitgliedschaftsbeginn_withDate"};
    FakeResponse never = FakeResponse::json(R"({"success":true})");
    never.delayMs = 60000; // accepted, and never answered within the test
    for (const ApiOperationCase &operation : apiOperationCases()) {
        if (!limited.contains(QLatin1String(operation.name)))
            continue;
        SCOPED_TRACE(operation.name);
        NetworkResilience::resetForTests();
        backend.setRoute(operation.method, operation.path, never);
        try {
            const ApiMap answer = runTask(operation.call(api()), 5s);
            EXPECT_EQ(answer, failureMap(operation.caughtMessage));
        } catch (const NetworkError &error) {
            EXPECT_EQ(operation.caughtMessage, nullptr);
            EXPECT_EQ(error.kind(), NetworkError::Kind::Timeout);
            EXPECT_EQ(userFriendlyErrorKey(std::make_exception_ptr(error)),
                      UserFriendlyErrorKey::errorTimeout);
        }
    }
    // The sign-in reads the login request's failure itself: a time-out.
    NetworkResilience::resetForTests();
    try {
        runTask(api().sendLoginRequest(QStringLiteral("M-1001")), 5s);
        ADD_FAILURE() << "the unanswered login request completed";
    } catch (const NetworkError &error) {
        EXPECT_EQ(error.kind(), NetworkError::Kind::Timeout);
    }
}

TEST_F(ApiServiceTest, WithoutDeviceKeyAndTokenTheHeadersAreLeftOut)
{
    DeviceKeyService::instance().setDeviceKeyForTests(std::nullopt);
    runTask(api().logout());
    const QString path = QStringLiteral("/api/auth/get_profile.php");
    backend.setRoute("POST", path, FakeResponse::json(R"({"success":true})"));

    runTask(api().getProfile(QStringLiteral("M-1001")));

    const RecordedRequest request = backend.requestsTo(path).value(0);
    EXPECT_FALSE(request.hasHeader("X-Device-Key"));
    EXPECT_FALSE(request.hasHeader("Authorization"));
    EXPECT_EQ(request.header("User-Agent"), "KALVORO-Mitglied/1.0");
}

TEST_F(ApiServiceTest, TheChangelogAnswersByStatus)
{
    const QString path = QStringLiteral("/api/changelog_mitglieder.php");
    FakeResponse html = FakeResponse::json("<html>Fehler</html>", 500);
    html.contentType = "text/html";
    FakeResponse drop;
    drop.drop = true;
    const struct
    {
        const char *name;
        FakeResponse response;
        ApiMap expected;
        bool logged;
    } cases[] = {
        {"200", FakeResponse::json(R"({"versions":[],"last_updated":"2025-03-01"})"),
         ApiMap::parse(R"({"versions":[],"last_updated":"2025-03-01"})"), false},
        {"404", FakeResponse::json(R"({"versions":[]})", 404),
         ApiMap::parse(R"({"success":false,"error":"Failed to load changelog: 404"})"), false},
        {"500 HTML", html,
         ApiMap::parse(R"({"success":false,"error":"Failed to load changelog: 500"})"), false},
        {"200 not JSON", FakeResponse::json("Wartung"),
         ApiMap::parse(R"({"success":false,"error":"Failed to load changelog"})"), true},
        {"dropped", drop, ApiMap::parse(R"({"success":false,"error":"Failed to load changelog"})"),
         true},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        NetworkResilience::resetForTests();
        backend.clearRequests();
        backend.setRoute("GET", path, row.response);
        const qsizetype logged = LoggerService::instance().buffer().size();
        EXPECT_EQ(runTask(api().getChangelog()), row.expected);
        EXPECT_EQ(apiErrorsSince(logged).size(), row.logged ? 1 : 0);
        const RecordedRequest request = backend.requestsTo(path).value(0);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("Authorization"), "Bearer at-1");
        EXPECT_EQ(request.header("X-Device-Key"), "dk-4711");
    }
    openBreaker();
    EXPECT_EQ(runTask(api().getChangelog()),
              ApiMap::parse(R"({"success":false,"error":"Failed to load changelog"})"));
}

TEST_F(ApiServiceTest, TheProblemReportCarriesTheRememberedNumberAndGivesUpAfterItsLimit)
{
    const QString path = QStringLiteral("/api/public/bug_report.php");
    backend.setRoute("POST", path, FakeResponse::json(R"({"success":true})"));
    storage.keyStore->items.remove(SecureKeys::approvalMitgliedernummer);
    EXPECT_EQ(runTask(api().submitBugReport(QStringLiteral("Absturz"))),
              ApiMap::parse(R"({"success":true})"));
    EXPECT_EQ(backend.requestsTo(path).value(0).body, R"({"description":"Absturz"})");

    storage.keyStore->items.insert(SecureKeys::approvalMitgliedernummer, QStringLiteral("M-7"));
    runTask(api().submitBugReport(QStringLiteral("Absturz")));
    EXPECT_EQ(backend.requestsTo(path).value(1).body,
              R"({"description":"Absturz","mitgliedernummer":"M-7"})");

    // An answer after the limit is a failure, although the server may have stored the report.
    api().setBugReportLimitForTests(300ms);
    FakeResponse late = FakeResponse::json(R"({"success":true})");
    late.delayMs = 900;
    backend.enqueue("POST", path, late);
    EXPECT_EQ(runTask(api().submitBugReport(QStringLiteral("Absturz"))),
              failureMap("Could not send report"));
    EXPECT_TRUE(waitUntil([&] { return backend.requestsTo(path).size() == 3; }, 3s));

    storage.keyStore->readFailure = KeyStoreError::Kind::Locked;
    EXPECT_EQ(runTask(api().submitBugReport(QStringLiteral("Absturz"))),
              failureMap("Could not send report"));
}

TEST_F(ApiServiceTest, TheLoggerPushesItsBufferThroughTheRestClient)
{
    const QString path = QStringLiteral("/api/logs/store.php");
    backend.setRoute("POST", path, FakeResponse::json(R"({"success":true})"));
    LoggerService::instance().info(QStringLiteral("Dashboard opened"), QStringLiteral("DASH"));

    EXPECT_TRUE(runTask(LoggerService::instance().pushToServer(QStringLiteral("M-1001"))));

    const RecordedRequest request = backend.requestsTo(path).value(0);
    const ApiMap body = ApiMap::parse(request.body.toStdString());
    EXPECT_EQ(body["mitgliedernummer"], "M-1001");
    EXPECT_EQ(body["device_id"], "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(body["platform"].get<std::string>().starts_with("macos "));
    EXPECT_FALSE(body["logs"].empty());
}

// ---- tokens and refresh

TEST_F(ApiServiceTest, TokensLiveInTheKeyStoreAndLogoutSendsNothing)
{
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::accessToken), QStringLiteral("at-1"));
    EXPECT_EQ(storage.keyStore->items.value(SecureKeys::refreshToken), QStringLiteral("rt-1"));

    ApiService::resetForTests();
    EXPECT_FALSE(api().accessToken());
    runTask(api().loadTokens());
    EXPECT_EQ(api().accessToken(), std::optional<QString>(QStringLiteral("at-1")));
    EXPECT_EQ(api().refreshToken(), std::optional<QString>(QStringLiteral("rt-1")));

    storage.keyStore->writeFailure = KeyStoreError::Kind::Locked;
    EXPECT_THROW(runTask(api().saveTokens(QStringLiteral("at-2"), QStringLiteral("rt-2"),
                                          QStringLiteral("M-1001"))),
                 KeyStoreError);
    EXPECT_EQ(api().accessToken(), std::optional<QString>(QStringLiteral("at-1")));

    runTask(api().logout());
    EXPECT_FALSE(api().accessToken());
    EXPECT_FALSE(api().refreshToken());
    EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::accessToken));
    EXPECT_FALSE(storage.keyStore->items.contains(SecureKeys::refreshToken));
    EXPECT_TRUE(backend.requests().isEmpty());
}

TEST(ApiServiceRules, AnyObjectIsTheResultWhateverTheStatusAndARefreshNeedsAllThree)
{
    using Answer = JsonExchange::Answer;
    const auto answer = [](int status, const char *json) {
        return Answer{status, ApiMap::parse(json), QByteArray(json)};
    };
    // The result map: an object, whatever the status.
    for (const int status : {200, 400, 401, 500})
        EXPECT_EQ(ApiService::resultMap(answer(status, R"({"success":false})")),
                  ApiMap::parse(R"({"success":false})"))
            << status;
    for (const char *notAnObject : {"[1]", "3", "\"text\"", "null"}) {
        try {
            ApiService::resultMap(answer(200, notAnObject));
            ADD_FAILURE() << notAnObject << " passed";
        } catch (const NetworkError &error) {
            EXPECT_EQ(error.kind(), NetworkError::Kind::Format) << notAnObject;
        }
    }
    // The refresh: status 200, "success" and a text token.
    const struct
    {
        int status;
        const char *json;
        std::optional<QString> token;
    } refreshes[] = {
        {200, R"({"success":true,"token":"at-9"})", QStringLiteral("at-9")},
        {200, R"({"success":1,"token":"at-9"})", QStringLiteral("at-9")},
        {201, R"({"success":true,"token":"at-9"})", std::nullopt},
        {200, R"({"success":false,"token":"at-9"})", std::nullopt},
        {200, R"({"success":true,"token":7})", std::nullopt},
        {200, R"({"success":true})", std::nullopt},
        {200, "null", std::nullopt},
    };
    for (const auto &c : refreshes)
        EXPECT_EQ(ApiService::refreshedToken(answer(c.status, c.json)), c.token) << c.json;
}
