#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace run_task_detail {
template <typename T> struct State
{
    bool finished = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    QEventLoop *loop = nullptr;
};

template <typename T> QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<State<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value = co_await std::move(task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    if (state->loop)
        state->loop->quit();
}
} // namespace run_task_detail

// Runs a coroutine to completion inside a nested event loop and fails the calling test when it
// takes longer than the limit. Exceptions of the coroutine are rethrown to the test.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto state = std::make_shared<run_task_detail::State<T>>();
    auto running = run_task_detail::drive<T>(std::move(task), state);
    if (!state->finished) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(limit, &loop, [&loop] { loop.quit(); });
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->finished)
        throw std::runtime_error("runTask: the coroutine did not finish within the limit");
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// Starts `task` and keeps its result in `*into` once it is done, for tests that run several
// coroutines side by side. The target travels as a parameter, copied into the coroutine's
// frame: a capturing lambda would be gone after the first suspension (coroutine rule 2).
template <typename T> QCoro::Task<> awaitInto(QCoro::Task<T> task, std::optional<T> *into)
{
    *into = co_await std::move(task);
}
// The same for a task without a result: `*done` turns true when it has ended.
inline QCoro::Task<> awaitInto(QCoro::Task<> task, bool *done)
{
    co_await std::move(task);
    *done = true;
}

// Spins the event loop until the predicate holds or the limit passes; returns the predicate.
bool waitUntil(const std::function<bool()> &predicate,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// Spins the event loop for the given time.
void spinFor(std::chrono::milliseconds duration);
