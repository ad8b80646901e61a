#pragma once

#include "gst_runtime.h"

#include <QCoroTask>
#include <QString>
#include <QTimer>

#include <gst/gst.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

// A result that another thread hands to a coroutine on the GUI thread. The first of resolve,
// reject or the time limit wins; a value that comes after that goes to the late handler (when
// there is one), else it is dropped.
template <typename T> class GstPending
{
public:
    GstPending()
        : m_state(std::make_shared<State>())
    {}

    void resolve(T value) const
    {
        auto state = m_state;
        GstRuntime::onGui([state, value]() mutable { state->finish(std::move(value), {}); });
    }
    void reject(std::exception_ptr error) const
    {
        auto state = m_state;
        GstRuntime::onGui([state, error] { state->finish(std::nullopt, error); });
    }
    void reject(const QString &message) const
    {
        reject(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    }
    // Fails the wait with the message when nothing came in time (GUI thread).
    void limit(std::chrono::milliseconds time, const QString &message) const
    {
        auto state = m_state;
        QTimer::singleShot(time, [state, message] {
            state->finish(std::nullopt,
                          std::make_exception_ptr(std::runtime_error(message.toStdString())));
        });
    }
    // What becomes of a value that comes after the wait ended (GUI thread).
    void onLate(std::function<void(T)> late) const { m_state->late = std::move(late); }

    struct Awaiter
    {
        std::shared_ptr<typename GstPending::State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
        T await_resume()
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return std::move(*state->value);
        }
    };
    Awaiter waiter() const { return Awaiter{m_state}; }

private:
    struct State
    {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        std::function<void(T)> late;

        void finish(std::optional<T> result, std::exception_ptr failure)
        {
            if (done) {
                if (result && late)
                    late(std::move(*result));
                return;
            }
            done = true;
            value = std::move(result);
            error = failure;
            if (waiter)
                std::exchange(waiter, {}).resume();
        }
    };

    std::shared_ptr<State> m_state;
};

// Runs the function on the media worker and hands its result (or its exception) back; fails
// with the message when it takes longer than the limit. A result that comes later goes to
// `late`, or is dropped.
template <typename T>
QCoro::Task<T> onWorkerThread(std::function<T()> function, std::chrono::milliseconds limit,
                              QString message, std::function<void(T)> late = {})
{
    GstPending<T> pending;
    if (late)
        pending.onLate(std::move(late));
    GstRuntime::onWorker([pending, function] {
        try {
            pending.resolve(function());
        } catch (...) {
            pending.reject(std::current_exception());
        }
    });
    pending.limit(limit, message);
    // A named awaiter: GCC 12 mishandles temporaries in co_await expressions.
    auto waiter = pending.waiter();
    co_return co_await waiter;
}

// A reply structure of webrtcbin, owned.
using GstReply = std::shared_ptr<GstStructure>;
// Emits an action signal of webrtcbin that answers through a promise, and waits for the reply.
// A reply that carries an error fails with its text.
QCoro::Task<GstReply> gstPromiseReply(std::function<void(GstPromise *)> emitWith, QString what);
