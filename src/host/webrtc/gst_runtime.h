#pragma once

#include <QCoroTask>
#include <QObject>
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

// The plug-in's threads. GStreamer calls back on its streaming threads; whatever touches the
// engine's objects hops to the GUI thread at once. Opening devices and tearing pipelines down
// (which waits for the streaming threads) run on one worker thread in the order they were
// asked for, so a new capture starts only after the previous call's devices are released, and
// no teardown ever runs on a streaming thread.
namespace GstRuntime {

// Initialises GStreamer once; called on the GUI thread before anything else.
void ensureInitialized();
// Runs the function on the GUI thread (queued, also when called there).
void onGui(std::function<void()> function);
// Runs the function on the worker thread, after everything asked for before.
void onWorker(std::function<void()> function);

} // namespace GstRuntime

// A result that another thread hands to a coroutine on the GUI thread. The first of resolve,
// reject or the time limit wins; later ones are ignored.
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
    // Fails the wait when nothing came in time (on the GUI thread).
    void limit(std::chrono::milliseconds time, const QString &what) const
    {
        auto state = m_state;
        QTimer::singleShot(time, [state, what] {
            state->finish(std::nullopt, std::make_exception_ptr(std::runtime_error(
                                            (what + QStringLiteral(" timed out")).toStdString())));
        });
    }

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

        void finish(std::optional<T> result, std::exception_ptr failure)
        {
            if (done)
                return;
            done = true;
            value = std::move(result);
            error = failure;
            if (waiter)
                std::exchange(waiter, {}).resume();
        }
    };

    std::shared_ptr<State> m_state;
};

// Runs the function on the worker thread and hands its result (or its exception) back.
template <typename T> QCoro::Task<T> onWorkerThread(std::function<T()> function)
{
    GstPending<T> pending;
    GstRuntime::onWorker([pending, function] {
        try {
            pending.resolve(function());
        } catch (...) {
            pending.reject(std::current_exception());
        }
    });
    // A named awaiter: GCC 12 mishandles temporaries in co_await expressions.
    auto waiter = pending.waiter();
    co_return co_await waiter;
}

// A reply structure of webrtcbin, owned.
using GstReply = std::shared_ptr<GstStructure>;
// Emits an action signal of webrtcbin that answers through a promise, and waits for the reply.
// A reply that carries an error fails with its text.
QCoro::Task<GstReply> gstPromiseReply(std::function<void(GstPromise *)> emitWith, QString what);
