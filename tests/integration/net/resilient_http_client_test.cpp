/*
 * Sends real POSTs through the resilient client to a local fake server and checks how their
 * outcomes move the circuit breaker. Failed exchanges count towards opening it, an answer of any
 * status sets the count back, and an open breaker refuses a request before anything is sent. The
 * breaker belongs to the NetworkResilience singleton, so the fixture resets that around each test.
 * State changes are collected in a list, which the tests read after letting the event loop run.
 */
#include "fake_backend.h"
#include "services/core/http_client_factory.h"
#include "services/core/user_friendly_error.h"
#include "services/net/circuit_breaker_open_exception.h"
#include "services/net/network_resilience.h"
#include "services/net/resilient_http_client.h"
#include "support/run_task.h"
#include "support/scoped_trust_env.h"
#include "utils/exception_text.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

class ResilientHttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Failures counted by an earlier test would make the breaker open too soon, so the
        // singleton is reset before anything else.
        NetworkResilience::resetForTests();
        ASSERT_TRUE(backend.start());
        // The trust environment comes before the client, because the factory decides on the roots
        // while it creates one.
        trust.emplace(backend.caPemPath(), QString());
        client = std::make_unique<ResilientHttpClient>(HttpClientFactory::createPinnedHttpClient());
        // Connected after the reset, so the list is fed by the same instance whose breaker the
        // test uses.
        QObject::connect(&NetworkResilience::instance(), &NetworkResilience::events,
                         &NetworkResilience::instance(),
                         [this](const CircuitBreakerEvent &event) { events.push_back(event); });

        backend.setRoute("POST", "/api/ok", FakeResponse::json(R"({"success":true})"));
        backend.setRoute("POST", "/api/error", FakeResponse::json(R"({"success":false})", 500));
        backend.setRoute("POST", "/api/html", [] {
            FakeResponse html = FakeResponse::json("<html><body>Wartung</body></html>");
            html.contentType = "text/html";
            return html;
        }());
        backend.setRoute("POST", "/api/drop", [] {
            FakeResponse drop;
            drop.drop = true;
            return drop;
        }());
        backend.setRoute("POST", "/api/slow", [] {
            FakeResponse slow = FakeResponse::json("{}");
            slow.delayMs = 3000;
            return slow;
        }());
    }

    // Takes things down in the reverse order of SetUp: first the client, then the trust
    // environment it was created under, and the shared state last.
    void TearDown() override
    {
        client.reset();
        trust.reset();
        NetworkResilience::resetForTests();
    }

    QUrl url(const char *path) const { return QUrl(backend.baseUrl() + QLatin1String(path)); }

    CircuitBreaker &breaker() { return NetworkResilience::instance().breaker(); }

    HttpResponse post(const QUrl &target, std::optional<std::chrono::milliseconds> limit = {})
    {
        return runTask(client->post(target, {{"Content-Type", "application/json"}},
                                    QStringLiteral("{}"), limit));
    }

    // The request's failure, which must be there.
    std::exception_ptr postFailing(const QUrl &target,
                                   std::optional<std::chrono::milliseconds> limit = {})
    {
        // Catches everything, since a refusal by the breaker is not the same type as a network
        // failure. If the request succeeds, the test is marked as failed but goes on with a null
        // pointer.
        try {
            post(target, limit);
        } catch (...) {
            return std::current_exception();
        }
        ADD_FAILURE() << "the request did not fail";
        return nullptr;
    }

    FakeBackend backend;
    std::optional<ScopedTrustEnv> trust;
    std::unique_ptr<ResilientHttpClient> client;
    std::vector<CircuitBreakerEvent> events;
};

TEST_F(ResilientHttpClientTest, ThreeBrokenExchangesOpenItAndThenNothingLeaves)
{
    for (int i = 0; i < 3; ++i)
        postFailing(url("/api/drop"));
    ASSERT_EQ(breaker().state(), CircuitState::open);

    // This route would have answered. The refusal comes from the open breaker alone, which is why
    // the server has no record of the request.
    const std::exception_ptr refusal = postFailing(url("/api/ok"));
    EXPECT_THROW(std::rethrow_exception(refusal), CircuitBreakerOpenException);
    EXPECT_TRUE(backend.requestsTo("/api/ok").isEmpty());
    EXPECT_EQ(userFriendlyErrorKey(refusal), UserFriendlyErrorKey::errorUnexpected);
}

TEST_F(ResilientHttpClientTest, RefusedConnectionsOnAClosedPortOpenIt)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QUrl target(QStringLiteral("https://127.0.0.1:%1/api/ok").arg(closed.serverPort()));
    closed.close();

    for (int i = 0; i < 3; ++i)
        postFailing(target);
    EXPECT_EQ(breaker().state(), CircuitState::open);
    QCoreApplication::processEvents();
    // Three failures give one event: the change to open is reported, the single failures that led
    // to it are not.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].category, NetworkErrorCategory::connectionRefused);
}

TEST_F(ResilientHttpClientTest, AnInterceptedConnectionOpensItAtOnce)
{
    // The interception: a chain the system trusts but the pins do not.
    trust.emplace(backend.unrelatedCaPemPath(), backend.caPemPath());
    client = std::make_unique<ResilientHttpClient>(HttpClientFactory::createPinnedHttpClient());
    auto plain = HttpClientFactory::createDefaultHttpClient();
    // The plain client gets its answer from the same server, so the failure that follows is due to
    // the pins and not to a server that is down.
    EXPECT_EQ(runTask(plain->post(url("/api/ok"), {}, QStringLiteral("{}"))).statusCode, 200);

    // One failure is enough here. The category tlsInterception opens the breaker at once, without
    // the count to three that dropped or refused connections need.
    const std::exception_ptr failure = postFailing(url("/api/ok"));
    EXPECT_EQ(breaker().state(), CircuitState::open);
    QCoreApplication::processEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].state, CircuitState::open);
    EXPECT_EQ(events[0].category, NetworkErrorCategory::tlsInterception);
    EXPECT_EQ(events[0].errorText(), exceptionText(failure));
    EXPECT_EQ(userFriendlyErrorKey(failure), UserFriendlyErrorKey::errorConnection);
}

TEST_F(ResilientHttpClientTest, AnyAnswerIsASuccessWhateverItsStatus)
{
    postFailing(url("/api/drop"));
    postFailing(url("/api/drop"));
    // The count stands at 2 here and returns to 0 with this answer. The next two drops bring it to
    // 2 again, and only the one after them makes 3 and opens the breaker.
    EXPECT_EQ(post(url("/api/error")).statusCode, 500);
    postFailing(url("/api/drop"));
    postFailing(url("/api/drop"));
    EXPECT_EQ(breaker().state(), CircuitState::closed); // the 500 started the count again

    postFailing(url("/api/drop"));
    ASSERT_EQ(breaker().state(), CircuitState::open);
    // A change of connectivity moves the open breaker to half-open, so the next request acts as a
    // trial. Its 500 is an answer like any other and closes the breaker.
    breaker().onConnectivityChanged();
    ASSERT_EQ(breaker().state(), CircuitState::halfOpen);
    EXPECT_EQ(post(url("/api/error")).statusCode, 500);
    EXPECT_EQ(breaker().state(), CircuitState::closed);
    QCoreApplication::processEvents();
    // One event for each change: to open, to half-open and to closed. Setting the count back while
    // closed reports nothing.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].state, CircuitState::closed);
}

TEST_F(ResilientHttpClientTest, AnUndecodableBodyPassesTheBreakerAndFailsTheCaller)
{
    postFailing(url("/api/drop"));
    postFailing(url("/api/drop"));
    const HttpResponse answer = post(url("/api/html"));
    // Two failures were counted before. The HTML page is a completed exchange for the breaker, and
    // its content matters only when the caller decodes it.
    EXPECT_EQ(breaker().transientFailures(), 0);

    std::exception_ptr failure;
    try {
        answer.decodeJson();
    } catch (...) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(userFriendlyErrorKey(failure), UserFriendlyErrorKey::errorServer);
}

TEST_F(ResilientHttpClientTest, ATimedOutRequestCountsAsTransient)
{
    const std::exception_ptr failure = postFailing(url("/api/slow"), 300ms);
    EXPECT_EQ(userFriendlyErrorKey(failure), UserFriendlyErrorKey::errorTimeout);
    // The 300 ms limit ends the request long before the 3 s answer. That is one of the three
    // failures needed, so the breaker stays closed.
    EXPECT_EQ(breaker().transientFailures(), 1);
    EXPECT_EQ(breaker().state(), CircuitState::closed);
}

} // namespace
