#include "services/net/circuit_breaker.h"
#include "services/net/network_error.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::exception_ptr breakerTransient()
{
    return std::make_exception_ptr(NetworkError(
        NetworkError::Kind::Socket, "SocketException: Connection refused (host: 127.0.0.1)"));
}

std::exception_ptr breakerSystemic()
{
    return std::make_exception_ptr(NetworkError(
        NetworkError::Kind::TlsCertificate,
        "HandshakeException: Handshake error in client (OS Error: CERTIFICATE_VERIFY_FAILED)"));
}

std::exception_ptr breakerUnclassified()
{
    return std::make_exception_ptr(NetworkError::format("Unexpected character"));
}

QCoro::Task<int> breakerTestOutcome(std::exception_ptr failure,
                                    std::optional<std::chrono::milliseconds> delay)
{
    if (delay)
        co_await QCoro::sleepFor(*delay);
    if (failure)
        std::rethrow_exception(failure);
    co_return 7;
}

// Starts an action through the breaker; it ends after `delay` (or at once) with the outcome.
QCoro::Task<int> breakerStart(CircuitBreaker &breaker, std::exception_ptr failure = nullptr,
                              std::optional<std::chrono::milliseconds> delay = std::nullopt)
{
    std::function<QCoro::Task<int>()> action = [failure, delay] {
        return breakerTestOutcome(failure, delay);
    };
    return breaker.execute(std::move(action));
}

class CircuitBreakerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timers.pinClock();
        QObject::connect(&breaker, &CircuitBreaker::events, &breaker,
                         [this](const CircuitBreakerEvent &event) { events.push_back(event); });
    }

    void succeed() { EXPECT_EQ(runTask(breakerStart(breaker)), 7); }

    // The action fails and the breaker passes its very failure on.
    void fail(std::exception_ptr failure)
    {
        try {
            runTask(breakerStart(breaker, failure));
            ADD_FAILURE() << "the failure did not reach the caller";
        } catch (const std::exception &error) {
            std::string expected;
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception &original) {
                expected = original.what();
            }
            EXPECT_EQ(std::string(error.what()), expected);
        }
    }

    std::chrono::milliseconds openTimeLeft() const
    {
        return std::chrono::milliseconds(Clock::now().msecsTo(*breaker.openUntil()));
    }

    void deliverEvents() { QCoreApplication::processEvents(); }

    ManualTimers timers;
    CircuitBreaker breaker;
    std::vector<CircuitBreakerEvent> events;
};

TEST_F(CircuitBreakerTest, ThreeTransientFailuresOpenItWhateverUnclassifiedOnesLieBetween)
{
    fail(breakerTransient());
    fail(breakerUnclassified());
    fail(breakerTransient());
    fail(breakerUnclassified());
    fail(breakerUnclassified());
    EXPECT_EQ(breaker.state(), CircuitState::closed);
    EXPECT_EQ(breaker.transientFailures(), 2);

    fail(breakerTransient());
    EXPECT_EQ(breaker.state(), CircuitState::open);
    deliverEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].state, CircuitState::open);
    EXPECT_EQ(events[0].category, NetworkErrorCategory::connectionRefused);
}

TEST_F(CircuitBreakerTest, SuccessBetweenTransientFailuresStartsTheCountAgain)
{
    fail(breakerTransient());
    fail(breakerTransient());
    succeed();
    fail(breakerTransient());
    fail(breakerTransient());
    EXPECT_EQ(breaker.state(), CircuitState::closed);
    fail(breakerTransient());
    EXPECT_EQ(breaker.state(), CircuitState::open);
}

TEST_F(CircuitBreakerTest, OneCertificateFailureOpensItAtOnce)
{
    fail(breakerSystemic());
    EXPECT_EQ(breaker.state(), CircuitState::open);
    deliverEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].category, NetworkErrorCategory::tlsInterception);
    EXPECT_TRUE(events[0].errorText().contains("CERTIFICATE_VERIFY_FAILED"));
}

TEST_F(CircuitBreakerTest, OpenBreakerRefusesAtOnceWithoutRunningTheAction)
{
    fail(breakerSystemic());
    const QDateTime openUntil = *breaker.openUntil();
    EXPECT_EQ(openUntil, Clock::now().addSecs(60));

    bool ran = false;
    std::function<QCoro::Task<int>()> action = [&ran] {
        ran = true;
        return breakerTestOutcome(nullptr, std::nullopt);
    };
    try {
        runTask(breaker.execute(std::move(action)));
        ADD_FAILURE() << "an open breaker let a request through";
    } catch (const CircuitBreakerOpenException &refusal) {
        EXPECT_EQ(refusal.kind(), NetworkError::Kind::BreakerOpen);
        EXPECT_EQ(refusal.name(), "api.kalvoroev");
        EXPECT_EQ(refusal.retryAfter(), openUntil);
        EXPECT_EQ(refusal.text(),
                  "CircuitBreakerOpenException(api.kalvoroev, retry after 2025-03-01 "
                  "10:01:00.000)");
    }
    EXPECT_FALSE(ran);
}

TEST_F(CircuitBreakerTest, OpenTimesDoubleUpToTenMinutesAndASuccessResetsThem)
{
    const std::chrono::seconds expected[] = {60s, 120s, 240s, 480s, 600s, 600s, 600s};
    fail(breakerSystemic());
    for (std::chrono::seconds openTime : expected) {
        ASSERT_EQ(breaker.state(), CircuitState::open);
        EXPECT_EQ(openTimeLeft(), openTime);
        timers.advance(openTime - 1s);
        EXPECT_EQ(breaker.state(), CircuitState::open);
        timers.advance(1s);
        ASSERT_EQ(breaker.state(), CircuitState::halfOpen);
        EXPECT_FALSE(breaker.openUntil().has_value());
        // In half-open any failure trips, even one that is otherwise not counted.
        fail(breakerUnclassified());
    }
    EXPECT_EQ(CircuitBreaker::computeOpenTimeout(1000), 600s);

    timers.advance(600s);
    succeed();
    EXPECT_EQ(breaker.state(), CircuitState::closed);
    EXPECT_EQ(breaker.consecutiveTrips(), 0);
    fail(breakerSystemic());
    EXPECT_EQ(openTimeLeft(), 60s);
}

TEST_F(CircuitBreakerTest, ConnectivityChangeHalfOpensOnlyAnOpenBreaker)
{
    fail(breakerTransient());
    fail(breakerTransient());
    breaker.onConnectivityChanged();
    EXPECT_EQ(breaker.state(), CircuitState::closed);
    EXPECT_EQ(breaker.transientFailures(), 2); // the counts stay

    fail(breakerTransient());
    ASSERT_EQ(breaker.state(), CircuitState::open);
    breaker.onConnectivityChanged();
    EXPECT_EQ(breaker.state(), CircuitState::halfOpen);
    EXPECT_EQ(timers.activeCount(), 0); // the open timer is gone

    breaker.onConnectivityChanged();
    timers.advance(601s);
    EXPECT_EQ(breaker.state(), CircuitState::halfOpen);
    deliverEvents();
    ASSERT_EQ(events.size(), 2u); // open, one half-open
}

TEST_F(CircuitBreakerTest, EventsArriveAfterTheStepInTheOrderOfTheChanges)
{
    auto tripping = breakerStart(breaker, breakerSystemic());
    breaker.onConnectivityChanged();
    auto closing = breakerStart(breaker);
    EXPECT_TRUE(events.empty()); // nothing is delivered from inside the breaker's own steps

    deliverEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].state, CircuitState::open);
    EXPECT_TRUE(events[0].error);
    EXPECT_EQ(events[0].category, NetworkErrorCategory::tlsInterception);
    EXPECT_EQ(events[0].timestamp, Clock::now());
    EXPECT_EQ(events[1].state, CircuitState::halfOpen);
    EXPECT_FALSE(events[1].error);
    EXPECT_FALSE(events[1].category.has_value());
    EXPECT_EQ(events[2].state, CircuitState::closed);
    EXPECT_FALSE(events[2].error);
    EXPECT_THROW(runTask(std::move(tripping)), NetworkError);
    EXPECT_EQ(runTask(std::move(closing)), 7);
}

TEST_F(CircuitBreakerTest, RequestsUnderWayWhenItOpensStillCount)
{
    auto lateFailure = breakerStart(breaker, breakerSystemic(), 20ms);
    auto lateSuccess = breakerStart(breaker, nullptr, 60ms);
    fail(breakerSystemic());
    ASSERT_EQ(breaker.state(), CircuitState::open);
    EXPECT_EQ(openTimeLeft(), 60s);

    // The count is reset only by a success, so the late systemic failure trips it again.
    EXPECT_THROW(runTask(std::move(lateFailure)), NetworkError);
    EXPECT_EQ(breaker.state(), CircuitState::open);
    EXPECT_EQ(openTimeLeft(), 120s);

    // A success of a request begun before the opening closes it.
    EXPECT_EQ(runTask(std::move(lateSuccess)), 7);
    EXPECT_EQ(breaker.state(), CircuitState::closed);
    deliverEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].state, CircuitState::open);
    EXPECT_EQ(events[2].state, CircuitState::closed);
}

} // namespace
