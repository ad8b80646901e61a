#pragma once

#include <QTimer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One result that many coroutines wait for: the first caller does the work and settles it;
// callers that come meanwhile wait and get the same value, or the same exception. Waiters
// resume from the event loop, never inside the code that settles, so the settling caller
// finishes its step first. The first settlement counts; later ones are ignored.
//
// Keep it in a std::shared_ptr: each waiter holds it until it has resumed, so the owner may
// drop its pointer as soon as the work is done. Await a named waiter (coroutine rule 1):
//
//     if (m_refreshInFlight) {
//         SharedResult<bool>::Waiter waiter(m_refreshInFlight);
//         co_return co_await waiter;
//     }
template <typename T> class SharedResult
{
public:
    class Waiter
    {
    public:
        explicit Waiter(std::shared_ptr<SharedResult> shared)
            : m_shared(std::move(shared))
        {}

        bool await_ready() const noexcept { return m_shared->isSettled(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_shared->m_waiters.push_back(handle);
        }
        T await_resume() const
        {
            if (m_shared->m_error)
                std::rethrow_exception(m_shared->m_error);
            return *m_shared->m_value;
        }

    private:
        std::shared_ptr<SharedResult> m_shared;
    };

    bool isSettled() const { return m_value.has_value() || m_error != nullptr; }
    std::size_t waiting() const { return m_waiters.size(); }

    void settle(T value)
    {
        if (isSettled())
            return;
        m_value = std::move(value);
        resumeWaiters();
    }

    void fail(std::exception_ptr error)
    {
        if (isSettled())
            return;
        m_error = std::move(error);
        resumeWaiters();
    }

private:
    void resumeWaiters()
    {
        for (const std::coroutine_handle<> waiter : std::exchange(m_waiters, {}))
            QTimer::singleShot(0, [waiter] { waiter.resume(); });
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};
