#pragma once

#include "utils/app_timer.h"
#include "utils/stack_trace.h"

#include <QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// Waits for an operation for at most a time limit without cancelling it: once the limit has
// passed the caller goes on while the operation keeps running; its late result is dropped and
// a late failure is handed to `onLateFailure` (for logging) instead of being lost silently.
enum class WaitStatus { Done, Failed, TimedOut };

template <typename T> struct WaitOutcome
{
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    WaitStatus status = WaitStatus::TimedOut;
    std::optional<Value> value;
    std::exception_ptr error;
    // Where the failure was caught, for a log when the error kept no stack of its own.
    StackTrace caughtAt;
};

namespace wait_detail {

template <typename T> struct State
{
    WaitOutcome<T> outcome;
    bool finished = false;
    bool timedOut = false;
    bool waiterResumed = false;
    std::coroutine_handle<> waiter;
    std::function<void(std::exception_ptr)> onLateFailure;
    // The limit, on the app's timers (tests drive it with ManualTimers); gone once the waiter
    // goes on.
    std::unique_ptr<AppTimer> limitTimer;

    void resumeWaiter()
    {
        if (waiterResumed || !waiter)
            return;
        waiterResumed = true;
        // Resume from the event loop so neither side runs inside the other's stack frame.
        QTimer::singleShot(0, [h = waiter] { h.resume(); });
    }
};

template <typename T>
QCoro::Task<> runInto(std::function<QCoro::Task<T>()> operation, std::shared_ptr<State<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await operation();
            state->outcome.value = true;
        } else {
            state->outcome.value = co_await operation();
        }
        state->outcome.status = WaitStatus::Done;
    } catch (...) {
        state->outcome.error = std::current_exception();
        state->outcome.caughtAt = StackTrace::capture();
        state->outcome.status = WaitStatus::Failed;
    }
    const bool late = state->timedOut;
    state->finished = true;
    if (late) {
        if (state->outcome.error && state->onLateFailure)
            state->onLateFailure(state->outcome.error);
    } else {
        state->resumeWaiter();
    }
}

template <typename T> struct Awaiter
{
    std::shared_ptr<State<T>> state;
    std::chrono::milliseconds limit;

    bool await_ready() const noexcept { return state->finished; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->waiter = handle;
        state->limitTimer.reset(AppTimer::create(nullptr));
        state->limitTimer->setSingleShot(true);
        // A weak reference: the state must not keep its own timer alive.
        QObject::connect(state->limitTimer.get(), &AppTimer::timeout, state->limitTimer.get(),
                         [weak = std::weak_ptr<State<T>>(state)] {
                             const std::shared_ptr<State<T>> s = weak.lock();
                             if (!s || s->finished || s->waiterResumed)
                                 return;
                             s->timedOut = true;
                             s->resumeWaiter();
                         });
        state->limitTimer->start(limit);
    }
    void await_resume() noexcept
    {
        state->waiterResumed = true;
        state->limitTimer.reset();
    }
};

} // namespace wait_detail

template <typename T>
QCoro::Task<WaitOutcome<T>> waitAtMost(std::function<QCoro::Task<T>()> operation,
                                       std::chrono::milliseconds limit,
                                       std::function<void(std::exception_ptr)> onLateFailure = {})
{
    auto state = std::make_shared<wait_detail::State<T>>();
    state->onLateFailure = std::move(onLateFailure);
    {
        // The runner's task object may go; the coroutine keeps running to its end.
        auto runner = wait_detail::runInto<T>(std::move(operation), state);
    }
    // A named awaiter: GCC 12 mishandles aggregate temporaries in co_await expressions.
    wait_detail::Awaiter<T> awaiter{state, limit};
    co_await awaiter;
    if (state->timedOut)
        co_return WaitOutcome<T>{WaitStatus::TimedOut, std::nullopt, nullptr};
    co_return state->outcome;
}
