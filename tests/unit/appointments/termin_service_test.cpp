/*
 * Runs the appointment client against a fake HTTP backend and checks both ends of the exchange:
 * the requests the backend recorded and the answers or errors that came back to the caller. The
 * fixture puts at-1, rt-1 and a device key in place; a test then scripts responses, runs the calls
 * and reads the backend's record. The services are shared instances, so the fixture resets them
 * before and after a test to keep tokens and settings from leaking into the next one. A queued
 * response serves one request, while a set route goes on answering, and the 401 tests build on
 * that difference.
 */
#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/appointments/termin_service.h"
#include "services/core/device_key_service.h"
#include "services/core/storage_keys.h"
#include "services/net/network_error.h"
#include "services/net/network_resilience.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;
using TerminMap = TerminService::Map;

namespace {

const QString kTerminePath = QString::fromLatin1(TerminService::myTerminePath);
const QString kRespondPath = QString::fromLatin1(TerminService::respondPath);
const QString kRefreshPath = QStringLiteral("/api/auth/refresh.php");

// The headers the client sets itself, in the order received (Qt adds its own around them).
QList<QPair<QByteArray, QByteArray>> terminOwnHeaders(const RecordedRequest &request)
{
    // Written in lower case because the received name is lowered before the lookup. The name that
    // gets returned keeps its received spelling, so a comparison still notices "content-type"
    // where "Content-Type" is expected.
    static const QList<QByteArray> own{"content-type", "user-agent", "authorization",
                                       "x-device-key"};
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const auto &header : request.headers) {
        if (own.contains(header.first.toLower()))
            headers.append(header);
    }
    return headers;
}

} // namespace

class TerminServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // backend that did not start.
        ASSERT_TRUE(backend.start());
        environment.emplace(backend);
        NetworkResilience::resetForTests();
        DeviceKeyService::resetForTests();
        DeviceKeyService::instance().setDeviceKeyForTests(QStringLiteral("dk-4711"));
        // The member's tokens wait in the key store, as after a sign-in.
        storage.keyStore->items.insert(SecureKeys::accessToken, QStringLiteral("at-1"));
        storage.keyStore->items.insert(SecureKeys::refreshToken, QStringLiteral("rt-1"));
        // Runs after the key store has been filled: loadTokens() takes the tokens from there, and
        // requests sent without them would lack the Authorization header.
        ApiService::resetForTests();
        runTask(ApiService::instance().loadTokens());
        TerminService::resetForTests();
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the environment goes last, after the services
        // that worked within it.
        TerminService::resetForTests();
        ApiService::resetForTests();
        DeviceKeyService::resetForTests();
        NetworkResilience::resetForTests();
        environment.reset();
    }

    static TerminService &service() { return TerminService::instance(); }

    FakeStorage storage;
    FakeBackend backend;
    // Optional because it can only be built once the backend is running. Declared after the
    // backend, it would also be destroyed before it.
    std::optional<BackendEnvironment> environment;
};

TEST_F(TerminServiceTest, RequestsGoOutByteForByte)
{
    backend.setRoute("GET", kTerminePath,
                     FakeResponse::json(R"({"success":true,"termine":[],"pending_count":0})"));
    backend.setRoute("POST", kRespondPath, FakeResponse::json(R"({"success":true})"));

    runTask(service().getMyTermine());
    runTask(service().getMyTermine(QStringLiteral("past")));
    runTask(service().respondToTermin(17, QStringLiteral("confirmed")));
    // The reason is sent trimmed: "  Krank  " goes out as "Krank". The call after this one passes
    // a single blank, which leaves nothing after trimming, so its body has no "reason" key at all.
    runTask(
        service().respondToTermin(17, QStringLiteral("rescheduling"), QStringLiteral("  Krank  ")));
    runTask(service().respondToTermin(18, QStringLiteral("rescheduling"), QStringLiteral(" ")));

    const auto lists = backend.requestsTo(kTerminePath);
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[0].method, "GET");
    // The call without an argument asks for the upcoming appointments.
    EXPECT_EQ(lists[0].query.toString(), QStringLiteral("filter=upcoming"));
    EXPECT_EQ(lists[1].query.toString(), QStringLiteral("filter=past"));
    EXPECT_TRUE(lists[0].body.isEmpty());
    // List equality depends on order, so this pins the sequence of the headers as well as their
    // names and values. The GET carries a Content-Type too, although its body is empty.
    const QList<QPair<QByteArray, QByteArray>> expected{
        {"Content-Type", "application/json"},
        {"User-Agent", "KALVORO-Mitglied/1.0"},
        {"Authorization", "Bearer at-1"},
        {"X-Device-Key", "dk-4711"},
    };
    EXPECT_EQ(terminOwnHeaders(lists[0]), expected);

    const auto answers = backend.requestsTo(kRespondPath);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0].method, "POST");
    // Compared as raw bytes, not as parsed JSON: another key order or added white space would fail
    // here.
    EXPECT_EQ(answers[0].body, R"({"termin_id":17,"response":"confirmed"})");
    EXPECT_EQ(answers[1].body, R"({"termin_id":17,"response":"rescheduling","reason":"Krank"})");
    EXPECT_EQ(answers[2].body, R"({"termin_id":18,"response":"rescheduling"})");
    EXPECT_EQ(terminOwnHeaders(answers[0]), expected);
}

TEST_F(TerminServiceTest, WithoutTokenAndKeyTheirHeadersStayOut)
{
    // SetUp has already loaded tokens and a key, so both are taken away again before the request.
    runTask(ApiService::instance().clearTokens());
    DeviceKeyService::instance().setDeviceKeyForTests(std::nullopt);
    backend.setRoute("GET", kTerminePath,
                     FakeResponse::json(R"({"success":false,"message":"Nicht angemeldet"})", 401));

    const TerminMap answer = runTask(service().getMyTermine());

    // No refresh token: the 401 answer itself, without a refresh.
    EXPECT_EQ(answer, TerminMap::parse(R"({"success":false,"message":"Nicht angemeldet"})"));
    const auto lists = backend.requestsTo(kTerminePath);
    // A single send shows that the 401 was not followed by a retry.
    ASSERT_EQ(lists.size(), 1);
    const QList<QPair<QByteArray, QByteArray>> expected{
        {"Content-Type", "application/json"},
        {"User-Agent", "KALVORO-Mitglied/1.0"},
    };
    EXPECT_EQ(terminOwnHeaders(lists[0]), expected);
    EXPECT_TRUE(backend.requestsTo(kRefreshPath).isEmpty());
}

TEST_F(TerminServiceTest, A401IsAnsweredByOneRefreshAndOneMoreSend)
{
    const auto unauthorized =
        FakeResponse::json(R"({"success":false,"message":"Token abgelaufen"})", 401);
    const struct
    {
        const char *name;
        // Queued in this order; the second entry is what the repeated send gets after the refresh.
        QList<FakeResponse> sends;
        FakeResponse refresh;
        int expectedSends;
        const char *expectedAnswer;
    } cases[] = {
        {"refresh works",
         {unauthorized, FakeResponse::json(R"({"success":true,"n":2})")},
         FakeResponse::json(R"({"success":true,"token":"at-2"})"),
         2,
         R"({"success":true,"n":2})"},
        {"second 401 reaches the caller",
         {unauthorized, unauthorized},
         FakeResponse::json(R"({"success":true,"token":"at-2"})"),
         2,
         R"({"success":false,"message":"Token abgelaufen"})"},
        {"refresh refused",
         {unauthorized},
         FakeResponse::json(R"({"success":false})", 500),
         1,
         R"({"success":false,"message":"Token abgelaufen"})"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A row whose refresh succeeds moves the client on to at-2. Storing at-1 again and
        // reloading it gives the next row the same start, which the check of the first
        // Authorization header relies on.
        storage.keyStore->items.insert(SecureKeys::accessToken, QStringLiteral("at-1"));
        ApiService::resetForTests();
        NetworkResilience::resetForTests();
        runTask(ApiService::instance().loadTokens());
        // Leftover responses and recorded requests of the previous row would otherwise shift the
        // answers and spoil the counts below.
        backend.clearRoutes();
        backend.clearRequests();
        for (const FakeResponse &send : row.sends)
            backend.enqueue("POST", kRespondPath, send);
        backend.enqueue("POST", kRefreshPath, row.refresh);

        const TerminMap answer = runTask(service().respondToTermin(3, QStringLiteral("declined")));

        EXPECT_EQ(answer, TerminMap::parse(row.expectedAnswer));
        const auto sends = backend.requestsTo(kRespondPath);
        ASSERT_EQ(sends.size(), row.expectedSends);
        // Holds for the row with two 401s as well: the second one goes to the caller and does not
        // start another refresh.
        EXPECT_EQ(backend.requestsTo(kRefreshPath).size(), 1);
        EXPECT_EQ(sends[0].header("Authorization"), "Bearer at-1");
        // A refused refresh leaves just one send, so index 1 exists only in the other rows. The
        // repeated send must carry the new token with an unchanged body.
        if (row.expectedSends == 2) {
            EXPECT_EQ(sends[1].header("Authorization"), "Bearer at-2");
            EXPECT_EQ(sends[1].body, sends[0].body);
        }
    }
}

TEST_F(TerminServiceTest, ConcurrentRequestsAnswered401ShareOneRefresh)
{
    const auto unauthorized = FakeResponse::json(R"({"success":false})", 401);
    // One 401 for the first send of either request. The route set below then answers the repeats,
    // which gives 2 + 2 = 4 list requests in the end.
    backend.enqueue("GET", kTerminePath, unauthorized);
    backend.enqueue("GET", kTerminePath, unauthorized);
    backend.setRoute("GET", kTerminePath, FakeResponse::json(R"({"pending_count":1})"));
    FakeResponse renewed = FakeResponse::json(R"({"success":true,"token":"at-2"})");
    // Keeps the refresh under way long enough for the other request's 401 to arrive, so that it
    // has a running refresh to join.
    renewed.delayMs = 300;
    backend.setRoute("POST", kRefreshPath, renewed);

    std::optional<TerminMap> first;
    std::optional<TerminMap> second;
    // Both calls are started before the wait; running them one after the other would never produce
    // two 401s under the same token.
    auto a = awaitInto(service().getMyTermine(), &first);
    auto b = awaitInto(service().getMyTermine(), &second);
    // Fatal on a timeout, because the optionals are dereferenced right after it.
    ASSERT_TRUE(waitUntil([&] { return first && second; }, 10s));

    EXPECT_EQ(*first, TerminMap::parse(R"({"pending_count":1})"));
    EXPECT_EQ(*second, TerminMap::parse(R"({"pending_count":1})"));
    EXPECT_EQ(backend.requestsTo(kRefreshPath).size(), 1);
    EXPECT_EQ(backend.requestsTo(kTerminePath).size(), 4);
}

TEST_F(TerminServiceTest, AnswersComeBackWhateverTheStatusUnlessTheyAreNoObject)
{
    FakeResponse html = FakeResponse::json("<html><body>Bad Gateway</body></html>", 502);
    html.contentType = "text/html";
    const struct
    {
        const char *name;
        FakeResponse response;
        // An answer that is a JSON object is passed on even with status 500. HTML, a list or an
        // empty body is replaced by the client's own failure object, so the caller gets an object
        // in these cases too.
        const char *expected;
    } cases[] = {
        {"500 with JSON", FakeResponse::json(R"({"success":false,"message":"DB down"})", 500),
         R"({"success":false,"message":"DB down"})"},
        {"502 with HTML", html, R"({"success":false,"message":"Invalid server response"})"},
        {"a list", FakeResponse::json("[1,2]"),
         R"({"success":false,"message":"Invalid server response"})"},
        {"empty body", FakeResponse::json(""),
         R"({"success":false,"message":"Invalid server response"})"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        backend.setRoute("GET", kTerminePath, row.response);
        EXPECT_EQ(runTask(service().getMyTermine(QStringLiteral("all"))),
                  TerminMap::parse(row.expected));
    }
    // Neither the 500 nor the 502 sets off a refresh.
    EXPECT_TRUE(backend.requestsTo(kRefreshPath).isEmpty());
}

TEST_F(TerminServiceTest, TransportFailuresAndTimeOutsReachTheCaller)
{
    // Well below the 3000 ms the silent server waits, so the limit runs out first and the test
    // stays quick.
    service().setSendLimitForTests(400ms);
    FakeResponse silent = FakeResponse::json(R"({"success":true})");
    silent.delayMs = 3000;
    FakeResponse dropped;
    dropped.drop = true;
    const struct
    {
        const char *name;
        FakeResponse response;
        // Without a value, the row only asks for some NetworkError and leaves its kind open.
        std::optional<NetworkError::Kind> kind;
    } cases[] = {
        {"silent server", silent, NetworkError::Kind::Timeout},
        {"dropped connection", dropped, std::nullopt},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        backend.setRoute("POST", kRespondPath, row.response);
        try {
            runTask(service().respondToTermin(5, QStringLiteral("confirmed")));
            // Reached when the call returns normally. The failure is not fatal, so the remaining
            // row still runs; an exception of another type would pass the catch below and fail the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const NetworkError &error) {
            if (row.kind) {
                EXPECT_EQ(error.kind(), *row.kind) << error.text().toStdString();
            }
        }
    }
}
