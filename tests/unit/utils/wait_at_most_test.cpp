/*
 * Checks a helper that runs a coroutine under a time limit and reports Done, Failed or TimedOut as
 * a status instead of throwing. The work is passed as a callable that makes the task, and a
 * failure comes back as an exception pointer. Work that passes its limit is not cancelled; what it
 * throws later goes to a separate callback.
 */
#include "support/run_task.h"
#include "utils/coro/wait_at_most.h"
#include "utils/exception_text.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Work that overruns the limit and then fails.
QCoro::Task<> waitAtMostLateFailure(bool *finished)
{
    co_await QCoro::sleepFor(150ms);
    *finished = true;
    throw std::runtime_error("too late");
}

} // namespace

TEST(WaitAtMost, GivesTheResultTheFailureOrTheTimeOut)
{
    auto value = runTask(waitAtMost<int>(
        []() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(5ms);
            co_return 42;
        },
        1s));
    EXPECT_EQ(value.status, WaitStatus::Done);
    EXPECT_EQ(value.value, 42);

    // A failure before the first suspension and one after it both arrive as failures.
    auto early = runTask(waitAtMost<void>(
        []() -> QCoro::Task<> {
            throw std::runtime_error("early");
            // Never reached, but it makes the lambda a coroutine, so the exception lands in the
            // task instead of leaving the call itself.
            co_return;
        },
        1s));
    EXPECT_EQ(early.status, WaitStatus::Failed);
    EXPECT_EQ(exceptionText(early.error), QStringLiteral("early"));

    auto late = runTask(waitAtMost<void>(
        []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(5ms);
            throw std::runtime_error("after a wait");
        },
        1s));
    EXPECT_EQ(late.status, WaitStatus::Failed);
    EXPECT_EQ(exceptionText(late.error), QStringLiteral("after a wait"));
}

TEST(WaitAtMost, AnOverrunKeepsRunningAndItsLateFailureIsReported)
{
    bool finished = false;
    QString lateFailure;
    auto outcome = runTask(
        waitAtMost<void>([&] { return waitAtMostLateFailure(&finished); }, 30ms,
                         [&](std::exception_ptr error) { lateFailure = exceptionText(error); }));
    EXPECT_EQ(outcome.status, WaitStatus::TimedOut);
    EXPECT_FALSE(finished);
    // The limit ends at 30 ms and the work at 150 ms, so the loop must keep running, with the
    // captured locals alive, until the callback has written.
    EXPECT_TRUE(waitUntil([&] { return !lateFailure.isEmpty(); }, 2s));
    EXPECT_TRUE(finished);
    EXPECT_EQ(lateFailure, QStringLiteral("too late"));
}
