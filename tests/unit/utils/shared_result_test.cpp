/*
 * Exercises a result that several coroutines await together: the flight is settled or failed once,
 * and its waiters then receive that same value or exception. The tests start the waiters first,
 * settle or fail the flight, and then run the event loop through waitUntil or runTask, because a
 * waiter resumes from the loop and not from within the settling call.
 */
#include "support/run_task.h"
#include "utils/coro/shared_result.h"
#include "utils/exception_text.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace shared_result_test {

using Flight = SharedResult<int>;

QCoro::Task<int> waitFor(std::shared_ptr<Flight> flight)
{
    // The waiter takes over the coroutine's share of the flight, so the result lives at least as
    // long as the wait.
    Flight::Waiter waiter(std::move(flight));
    const int value = co_await waiter;
    co_return value;
}

// Records when it resumed: inside settle() or after it returned.
QCoro::Task<> noteResume(std::shared_ptr<Flight> flight, const bool *settling, bool *resumedInside)
{
    Flight::Waiter waiter(std::move(flight));
    co_await waiter;
    *resumedInside = *settling;
}

} // namespace shared_result_test

using namespace shared_result_test;

TEST(SharedResult, EveryWaiterGetsTheOneValueAfterTheSettlingStep)
{
    auto flight = std::make_shared<Flight>();
    std::optional<int> first;
    std::optional<int> second;
    auto a = awaitInto(waitFor(flight), &first);
    auto b = awaitInto(waitFor(flight), &second);
    EXPECT_EQ(flight->waiting(), 2u);

    bool settling = true;
    // Starts as true so that the check at the end passes only if noteResume really ran and copied
    // the flag after it had dropped to false.
    bool resumedInside = true;
    auto c = noteResume(flight, &settling, &resumedInside);
    flight->settle(7);
    // The first settlement counts.
    flight->settle(8);
    settling = false;
    EXPECT_FALSE(first.has_value()) << "waiters resume from the event loop, not inside settle";
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(*first, 7);
    EXPECT_EQ(*second, 7);
    EXPECT_FALSE(resumedInside);

    // A caller that comes after the settlement gets it at once.
    EXPECT_EQ(runTask(waitFor(flight)), 7);
}

TEST(SharedResult, AFailureReachesEveryWaiter)
{
    auto flight = std::make_shared<Flight>();
    auto first = waitFor(flight);
    auto second = waitFor(flight);
    flight->fail(std::make_exception_ptr(std::runtime_error("the key store is locked")));
    // The failure came first, so this value must not replace it.
    flight->settle(1);
    for (auto *task : {&first, &second}) {
        try {
            runTask(std::move(*task));
            ADD_FAILURE() << "a waiter got a value";
        } catch (const std::exception &error) {
            EXPECT_STREQ(error.what(), "the key store is locked");
        }
    }
}

TEST(SharedResult, WaitersKeepTheResultAfterItsOwnerDroppedIt)
{
    auto flight = std::make_shared<Flight>();
    std::optional<int> answer;
    auto waiting = awaitInto(waitFor(flight), &answer);
    std::weak_ptr<Flight> watched = flight;
    // This raw pointer stays valid after the reset only because the suspended waiter still owns a
    // share.
    Flight *settler = flight.get();
    flight.reset();
    ASSERT_FALSE(watched.expired()) << "the waiter holds the result";
    settler->settle(42);
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 42);
}
