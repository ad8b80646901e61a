/*
 * Checks how relay credentials for calls are read, fetched and cached. The first two tests hand
 * RelayServersAnswer a ttl or a JSON text directly. The others use RelayFetchTest, where a member
 * is signed in, a fake backend answers the credentials request and the clock is set by hand. They
 * call fetch() and judge by the servers returned, the console text and the number of requests the
 * backend saw. The cache and the API session outlive a single test, so SetUp and TearDown both
 * clear them.
 */
#include "fake_backend.h"
#include "services/api/api_service.h"
#include "services/calls/relay_servers.h"
#include "services/calls/relay_servers_answer.h"
#include "support/backend_environment.h"
#include "support/fake_storage.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace relay_servers_test {

using Json = nlohmann::ordered_json;
const QString kPath = QString::fromLatin1(FakeBackend::turnCredentialsPath);
const QByteArray kSecret = "coturn-static-secret";
const QString kTurn = QStringLiteral("turn:127.0.0.1:3478?transport=udp");

} // namespace relay_servers_test

using namespace relay_servers_test;

// Up to 60 s the ttl is used whole; from 61 s on it is cut to nine tenths and rounded down, so 61
// gives 54.9 and thus 54. For the largest value, multiplying by 9 before dividing would leave the
// 64-bit range.
TEST(RelayServersTest, CacheLifetimeIsNinetyPercentAboveOneMinute)
{
    const std::pair<qint64, qint64> cases[] = {
        {61, 54},
        {60, 60},
        {100, 90},
        {86400, 77760},
        {0, 0},
        {1, 1},
        // No overflow on the way.
        {std::numeric_limits<qint64>::max(), 8301034833169298226}};
    for (const auto &[ttl, lifetime] : cases)
        EXPECT_EQ(RelayServersAnswer::cacheLifetimeSeconds(ttl), lifetime) << ttl;
}

TEST(RelayServersTest, AnswerGivesStunThenRelayEntries)
{
    const struct
    {
        const char *name;
        const char *answer;
        // Order counts in this list: STUN comes first, then one relay entry with the user name and
        // password. In the first row the answer names STUN second and it still comes out first,
        // while the ftp address is dropped.
        QList<IceServer> servers;
        // An answer without a ttl yields 86400.
        qint64 ttl;
    } cases[] = {
        {"stun and turns: two entries, STUN first",
         R"({"uris":["turns:relay.example:5349","stun:stun.example:3478","ftp:x"],)"
         R"("username":"1700000000:A12345","password":"p/+=","ttl":600})",
         {IceServer{{QStringLiteral("stun:stun.example:3478")}, {}, {}},
          IceServer{{QStringLiteral("turns:relay.example:5349")},
                    QStringLiteral("1700000000:A12345"),
                    QStringLiteral("p/+=")}},
         600},
        {"turn only, numeric user name, no ttl",
         R"({"uris":["turn:a:1?transport=udp","turn:a:1?transport=tcp"],"username":12345,)"
         R"("password":"pw"})",
         {IceServer{
             {QStringLiteral("turn:a:1?transport=udp"), QStringLiteral("turn:a:1?transport=tcp")},
             QStringLiteral("12345"),
             QStringLiteral("pw")}},
         86400},
        {"a real ttl is truncated",
         R"({"uris":["turn:a:1"],"username":"u","password":"p","ttl":100.9})",
         {IceServer{{QStringLiteral("turn:a:1")}, QStringLiteral("u"), QStringLiteral("p")}},
         100},
        {"no password: no entry", R"({"uris":["turn:a:1"],"username":"u"})", {}, 86400},
        {"null user name: no entry",
         R"({"uris":["turn:a:1"],"username":null,"password":"p"})",
         {},
         86400},
        {"no uris: no entry", R"({"username":"u","password":"p"})", {}, 86400},
        {"only other schemes: no entry",
         R"({"uris":["http:x"],"username":"u","password":"p"})",
         {},
         86400},
    };
    for (const auto &c : cases) {
        // An incomplete answer is no error: read gives an empty list when the uris, user name or
        // password are missing. A wrong type throws instead, as the loop below shows.
        const RelayServersAnswer read = RelayServersAnswer::read(Json::parse(c.answer));
        EXPECT_EQ(read.servers, c.servers) << c.name;
        EXPECT_EQ(read.ttl, c.ttl) << c.name;
    }
    // Wrong shapes: a list at the top level, uris as text, ttl as text, and a ttl that no qint64
    // can hold.
    for (const char *bad : {R"([1,2])", R"({"uris":"turn:a:1","username":"u","password":"p"})",
                            R"({"uris":["turn:a:1"],"username":"u","password":"p","ttl":"600"})",
                            // Found by the fuzzer: a ttl past 64 bits.
                            R"({"uris":[",urn:a:1"],"username":"u","password":"p",)"
                            R"("ttl":100666666666666666666666666666666666.9})"}) {
        // The exceptions of nlohmann::json do not derive from std::runtime_error, so one escaping
        // from read, or a row that is not valid JSON, fails this check.
        EXPECT_THROW(RelayServersAnswer::read(Json::parse(bad)), std::runtime_error) << bad;
    }
}

class RelayFetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here leaves SetUp, and GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(backend.start());
        environment.emplace(backend, BackendEnvironment::Trust::System);
        // The API service is a singleton, so the tokens of an earlier test are dropped before this
        // member's are saved.
        ApiService::resetForTests();
        runTask(ApiService::instance().saveTokens(QStringLiteral("access-token-1"),
                                                  QStringLiteral("refresh-token-1"),
                                                  QStringLiteral("A12345")));
        RelayServers::clearCache();
        // The lambda reads the fixture's `now`, so a test moves time by assigning to it. It holds
        // `this`, which is why TearDown must reset the clock before the fixture goes.
        Clock::setSource([this] { return now; });
        backend.serveTurnCredentials({kSecret, {kTurn}, 86400});
    }
    void TearDown() override
    {
        Clock::reset();
        RelayServers::clearCache();
        ApiService::resetForTests();
    }

    // Fetches and returns what the console said.
    QString fetch(QList<IceServer> *servers = nullptr)
    {
        // GoogleTest allows one stdout capture at a time, so it has to be closed by
        // GetCapturedStdout below before fetch() can run again.
        testing::internal::CaptureStdout();
        const QList<IceServer> got = runTask(RelayServers::getIceServers());
        if (servers)
            *servers = got;
        return QString::fromStdString(testing::internal::GetCapturedStdout());
    }
    // Counts over the whole test. Clearing the cache does not set it back, so the tests compare
    // running totals.
    int requestCount() const { return int(backend.requestsTo(kPath).size()); }

    FakeStorage storage;
    FakeBackend backend;
    // Optional because it is built only once the backend runs. Declared after the backend, it is
    // also destroyed before it.
    std::optional<BackendEnvironment> environment;
    QDateTime now = QDateTime(QDate(2025, 3, 1), QTime(10, 0));
};

TEST_F(RelayFetchTest, OneGetWithOnlyTheBearerAndNoSecretOnTheConsole)
{
    QList<IceServer> servers;
    const QString console = fetch(&servers);
    // Stops the test before first() is called on an empty list.
    ASSERT_EQ(requestCount(), 1);
    const RecordedRequest request = backend.requestsTo(kPath).first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Authorization"), "Bearer access-token-1");
    EXPECT_FALSE(request.hasHeader("X-Device-Key"));
    EXPECT_FALSE(request.header("User-Agent").startsWith("KALVORO"));
    ASSERT_EQ(servers.size(), 1);
    EXPECT_EQ(servers.first().urls, QStringList{kTurn});
    // The user name ends with the member id that SetUp saved with the tokens.
    EXPECT_TRUE(servers.first().username.endsWith(QLatin1String(":A12345")));
    // 77760 is nine tenths of 86400. The whole line is compared, so the text can hold nothing
    // besides the count and the two times.
    EXPECT_EQ(console.trimmed(),
              QStringLiteral("[VoiceCall] Ephemeral TURN fetched (1 ICE entries), cached 77760s of "
                             "86400s TTL"));
    EXPECT_FALSE(console.contains(servers.first().credential));
}

TEST_F(RelayFetchTest, CachedForNinetyPercentOfTheTtl)
{
    backend.serveTurnCredentials({kSecret, {kTurn}, 100});
    // The offsets below count from this fixed start and do not add up.
    const QDateTime start = now;
    for (int at : {0, 30, 89, 95}) {
        now = start.addSecs(at);
        fetch();
    }
    // 0 fetches, 30 and 89 reuse it (90 s), 95 fetches again.
    EXPECT_EQ(requestCount(), 2);

    // The answer fetched at 95 s would still be good until 185 s, so the cache must be cleared
    // before the new ttl can show. A ttl of 0 has a lifetime of 0, and both fetches reach the
    // backend: 2 + 2 = 4.
    backend.serveTurnCredentials({kSecret, {kTurn}, 0});
    RelayServers::clearCache();
    fetch();
    fetch();
    EXPECT_EQ(requestCount(), 4) << "ttl 0: every call fetches";
}

TEST_F(RelayFetchTest, FailuresAreNeverCached)
{
    const struct
    {
        const char *name;
        FakeResponse response;
        // Only the start of the console text, as the two "fetch error" rows go on with the error's
        // own message.
        const char *console;
    } cases[] = {
        {"401", FakeResponse::json(R"({"success":false})", 401),
         "[VoiceCall] TURN fetch failed (401) — call will fail (no ICE servers)"},
        {"500", FakeResponse::json("oops", 500),
         "[VoiceCall] TURN fetch failed (500) — call will fail (no ICE servers)"},
        {"missing password", FakeResponse::json(R"({"uris":["turn:a:1"],"username":"u"})"),
         "[VoiceCall] turn_credentials response missing uris/username/password — call will fail"},
        {"not JSON", FakeResponse::json("<html>"), "[VoiceCall] TURN fetch error: "},
        {"uris not a list",
         FakeResponse::json(R"({"uris":"turn:a:1","username":"u","password":"p"})"),
         "[VoiceCall] TURN fetch error: "},
    };
    for (const auto &c : cases) {
        // Queued for one request; the request after it gets the good answer that SetUp installed.
        backend.enqueue("GET", kPath, c.response);
        const int before = requestCount();
        // Starts with one entry, so an empty list afterwards proves that the result was really
        // replaced.
        QList<IceServer> servers{IceServer{}};
        const QString console = fetch(&servers);
        EXPECT_TRUE(servers.isEmpty()) << c.name;
        EXPECT_TRUE(console.startsWith(QString::fromUtf8(c.console)))
            << c.name << ": " << console.toStdString();
        EXPECT_FALSE(RelayServers::hasCachedConfiguration()) << c.name;
        // The next call asks again, and the good answer is kept.
        fetch(&servers);
        EXPECT_EQ(servers.size(), 1) << c.name;
        // One request for the failure and one for the good answer. The 401 is therefore not
        // repeated behind the caller's back.
        EXPECT_EQ(requestCount(), before + 2) << c.name;
        // Without this the next row would be served from the good answer just cached and its
        // queued response would stay unused.
        RelayServers::clearCache();
    }
}

TEST_F(RelayFetchTest, SignOutAndAnotherMemberForgetTheCredentials)
{
    fetch();
    fetch();
    EXPECT_EQ(requestCount(), 1);
    runTask(ApiService::instance().logout());
    EXPECT_FALSE(RelayServers::hasCachedConfiguration());

    const QString console = fetch();
    EXPECT_EQ(console.trimmed(),
              QStringLiteral("[VoiceCall] No token — call will fail (no ICE servers)"));
    // Without a token the fetch stops before the network, so the count stays at 1.
    EXPECT_EQ(requestCount(), 1);

    runTask(ApiService::instance().saveTokens(QStringLiteral("access-token-2"),
                                              QStringLiteral("refresh-token-2"),
                                              QStringLiteral("A99999")));
    fetch();
    EXPECT_EQ(requestCount(), 2);
    EXPECT_EQ(backend.requestsTo(kPath).last().header("Authorization"), "Bearer access-token-2");
    // No logout this time: saving tokens for a different member id is enough to drop the
    // credentials cached for A99999.
    runTask(ApiService::instance().saveTokens(QStringLiteral("access-token-3"),
                                              QStringLiteral("refresh-token-3"),
                                              QStringLiteral("A12345")));
    EXPECT_FALSE(RelayServers::hasCachedConfiguration());
}
