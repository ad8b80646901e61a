#include "gst_runtime.h"

#include "webrtc_text.h"

#include <QCoreApplication>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// The GUI thread's receiver of hops; made on the GUI thread with the first call.
QObject *guiContext()
{
    static QObject *context = [] {
        auto *object = new QObject;
        if (QCoreApplication::instance())
            object->moveToThread(QCoreApplication::instance()->thread());
        return object;
    }();
    return context;
}

class Worker
{
public:
    Worker()
    {
        // Lives as long as the process: teardowns may still be queued at exit.
        std::thread([this] { run(); }).detach();
    }

    void post(std::function<void()> function)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(function));
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty(); });
                next = std::move(m_queue.front());
                m_queue.pop_front();
            }
            next();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
};

Worker &worker()
{
    static Worker *instance = new Worker;
    return *instance;
}

struct PromiseCall
{
    GstPending<GstReply> pending;
    QString what;
};

void promiseChanged(GstPromise *promise, gpointer data)
{
    auto *call = static_cast<PromiseCall *>(data);
    const GstPromiseResult result = gst_promise_wait(promise);
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (result != GST_PROMISE_RESULT_REPLIED) {
        call->pending.reject(call->what + QStringLiteral(" was interrupted"));
        return;
    }
    GError *error = nullptr;
    if (reply && gst_structure_has_field(reply, "error")
        && gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr) && error) {
        const QString text = WebRtcText::withoutCredentials(QString::fromUtf8(error->message));
        g_error_free(error);
        call->pending.reject(call->what + QStringLiteral(" failed: ") + text);
        return;
    }
    GstStructure *copy = reply ? gst_structure_copy(reply) : gst_structure_new_empty("reply");
    call->pending.resolve(GstReply(copy, gst_structure_free));
}

} // namespace

namespace GstRuntime {

void ensureInitialized()
{
    static const bool initialized = [] {
        guiContext();
        worker();
        gst_init(nullptr, nullptr);
        return true;
    }();
    Q_UNUSED(initialized);
}

void onGui(std::function<void()> function)
{
    QMetaObject::invokeMethod(guiContext(), std::move(function), Qt::QueuedConnection);
}

void onWorker(std::function<void()> function)
{
    worker().post(std::move(function));
}

} // namespace GstRuntime

QCoro::Task<GstReply> gstPromiseReply(std::function<void(GstPromise *)> emitWith, QString what)
{
    auto *call = new PromiseCall{GstPending<GstReply>(), what};
    const GstPending<GstReply> pending = call->pending;
    // webrtcbin answers every promise; the limit only guards against one that never comes.
    pending.limit(std::chrono::seconds(15), what);
    GstPromise *promise = gst_promise_new_with_change_func(
        promiseChanged, call, [](gpointer data) { delete static_cast<PromiseCall *>(data); });
    emitWith(promise);
    gst_promise_unref(promise);
    auto waiter = pending.waiter();
    co_return co_await waiter;
}
