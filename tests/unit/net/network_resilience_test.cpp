#include "services/net/network_error.h"
#include "services/net/network_resilience.h"
#include "services/platform/platform_registry.h"
#include "support/fake_connectivity.h"
#include "support/manual_timers.h"
#include "support/run_task.h"
#include "utils/clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using CK = ConnectivityKind;

class NetworkResilienceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        timers.pinClock();
        NetworkResilience::resetForTests();
        PlatformRegistry::instance().set<Connectivity>(reader);
    }

    void TearDown() override
    {
        PlatformRegistry::instance().remove<Connectivity>();
        NetworkResilience::resetForTests();
    }

    static NetworkResilience &resilience() { return NetworkResilience::instance(); }

    void openBreaker()
    {
        std::function<QCoro::Task<int>()> failing = [] { return resilienceTestFailure(); };
        EXPECT_THROW(runTask(resilience().breaker().execute(std::move(failing))), NetworkError);
        ASSERT_EQ(resilience().breaker().state(), CircuitState::open);
    }

    static QCoro::Task<int> resilienceTestFailure()
    {
        throw NetworkError(NetworkError::Kind::TlsCertificate, "CERTIFICATE_VERIFY_FAILED");
        co_return 0;
    }

    ManualTimers timers;
    std::shared_ptr<FakeConnectivity> reader = std::make_shared<FakeConnectivity>();
};

TEST_F(NetworkResilienceTest, OnlyAChangedSetOfConnectionsHalfOpensTheBreaker)
{
    reader->current = {CK::wifi};
    runTask(resilience().start());
    ASSERT_EQ(resilience().lastResults(), QList<CK>{CK::wifi});

    openBreaker();
    reader->report({CK::wifi});
    EXPECT_EQ(resilience().breaker().state(), CircuitState::open);

    reader->report({CK::wifi, CK::vpn});
    EXPECT_EQ(resilience().breaker().state(), CircuitState::halfOpen);

    reader->report({CK::wifi, CK::ethernet});
    openBreaker();
    reader->report({CK::wifi, CK::wifi}); // same length, every kind known before
    EXPECT_EQ(resilience().breaker().state(), CircuitState::open);
}

TEST_F(NetworkResilienceTest, FirstReportAfterAFailedCheckCountsAsAChange)
{
    reader->fail = true;
    runTask(resilience().start());
    EXPECT_FALSE(resilience().lastResults().has_value());

    openBreaker();
    reader->report({CK::wifi});
    EXPECT_EQ(resilience().breaker().state(), CircuitState::halfOpen);
}

TEST_F(NetworkResilienceTest, AHangingCheckIsLeftAfterTwoSecondsAndTheWatchStartsAnyway)
{
    reader->delay = 4s;
    QCoro::Task<> starting = resilience().start();
    timers.advance(2s);
    runTask(std::move(starting), 500ms);
    EXPECT_FALSE(resilience().lastResults().has_value());

    openBreaker();
    reader->report({CK::ethernet});
    EXPECT_EQ(resilience().breaker().state(), CircuitState::halfOpen);
}

TEST_F(NetworkResilienceTest, StartRunsOnceAndAClosedBreakerIgnoresChanges)
{
    runTask(resilience().start());
    runTask(resilience().start());
    EXPECT_EQ(reader->checks, 1);

    reader->report({CK::mobile});
    EXPECT_EQ(resilience().breaker().state(), CircuitState::closed);
}

TEST_F(NetworkResilienceTest, WithoutAReaderTheBreakerRunsOnItsTimerAlone)
{
    PlatformRegistry::instance().remove<Connectivity>();
    runTask(resilience().start());
    EXPECT_TRUE(resilience().started());

    openBreaker();
    timers.advance(60s);
    EXPECT_EQ(resilience().breaker().state(), CircuitState::halfOpen);
}

TEST_F(NetworkResilienceTest, PassesTheBreakersEventsOn)
{
    std::vector<CircuitState> states;
    QObject::connect(
        &resilience(), &NetworkResilience::events, &resilience(),
        [&states](const CircuitBreakerEvent &event) { states.push_back(event.state); });
    openBreaker();
    resilience().breaker().onConnectivityChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(states, (std::vector{CircuitState::open, CircuitState::halfOpen}));
}

TEST(NetworkResilienceSets, CompareAsSetsOfEqualLength)
{
    EXPECT_TRUE(NetworkResilience::setEquals({CK::wifi}, {CK::wifi}));
    EXPECT_TRUE(NetworkResilience::setEquals({CK::wifi, CK::vpn}, {CK::vpn, CK::wifi}));
    EXPECT_TRUE(NetworkResilience::setEquals({CK::wifi, CK::ethernet}, {CK::wifi, CK::wifi}));
    EXPECT_FALSE(NetworkResilience::setEquals({CK::wifi}, {CK::wifi, CK::vpn}));
    EXPECT_FALSE(NetworkResilience::setEquals({CK::wifi, CK::wifi}, {CK::wifi, CK::ethernet}));
    EXPECT_TRUE(NetworkResilience::setEquals({}, {}));
}

} // namespace
