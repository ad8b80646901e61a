#include "gst_runtime.h"

#include "gst_pending.h"
#include "gst_worker.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>

#include <mutex>
#include <string>

Q_LOGGING_CATEGORY(gstRuntimeLog, "kalvoro.webrtc")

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

GstWorker &mediaWorker()
{
    static GstWorker *worker = new GstWorker("kalvoro-media", GstRuntime::teardownLimit);
    return *worker;
}

GstWorker &toneWorker()
{
    static GstWorker *worker = new GstWorker("kalvoro-tones", GstRuntime::teardownLimit);
    return *worker;
}

struct Initialization
{
    std::once_flag once;
    bool succeeded = false;
    std::string error;
};

Initialization &initialization()
{
    static Initialization state;
    return state;
}

// What the GUI thread knows of the initialisation, and who waits for it there.
struct InitWaiters
{
    bool finished = false;
    QString error;
    QList<GstPending<bool>> waiting;
};

InitWaiters &initWaiters()
{
    static InitWaiters waiters;
    return waiters;
}

void initializationFinished(bool succeeded, const QString &error)
{
    InitWaiters &waiters = initWaiters();
    waiters.finished = true;
    waiters.error = succeeded ? QString() : error;
    for (const GstPending<bool> &pending : std::exchange(waiters.waiting, {})) {
        if (succeeded)
            pending.resolve(true);
        else
            pending.reject(waiters.error);
    }
}

} // namespace

namespace GstRuntime {

void start()
{
    static const bool started = [] {
        guiContext();
        // The worker initialises GStreamer before its first task, which reports back.
        mediaWorker().post([] {
            const Initialization &state = initialization();
            const bool succeeded = state.succeeded;
            const QString error =
                QStringLiteral("GStreamer could not start: ") + QString::fromStdString(state.error);
            onGui([succeeded, error] { initializationFinished(succeeded, error); });
        });
        return true;
    }();
    Q_UNUSED(started);
}

QCoro::Task<> initialized()
{
    start();
    InitWaiters &waiters = initWaiters();
    if (waiters.finished) {
        if (!waiters.error.isEmpty())
            throw std::runtime_error(waiters.error.toStdString());
        co_return;
    }
    GstPending<bool> pending;
    waiters.waiting.append(pending);
    pending.limit(initLimit, QStringLiteral("GStreamer did not start within %1 s")
                                 .arg(std::chrono::seconds(initLimit).count()));
    auto waiter = pending.waiter();
    co_await waiter;
}

bool initializeHere()
{
    Initialization &state = initialization();
    std::call_once(state.once, [&state] {
        GError *error = nullptr;
        state.succeeded = gst_init_check(nullptr, nullptr, &error);
        if (error) {
            state.error = error->message;
            g_error_free(error);
        }
    });
    return state.succeeded;
}

void onGui(std::function<void()> function)
{
    QMetaObject::invokeMethod(guiContext(), std::move(function), Qt::QueuedConnection);
}

void onWorker(std::function<void()> function)
{
    mediaWorker().post(std::move(function));
}

void onTones(std::function<void()> function)
{
    toneWorker().post(std::move(function));
}

void tearDownOnWorker(const QString &what, std::function<void()> teardown)
{
    mediaWorker().postTeardown(what, std::move(teardown));
}

void tearDownOnTones(const QString &what, std::function<void()> teardown)
{
    toneWorker().postTeardown(what, std::move(teardown));
}

void logWarning(const QString &line)
{
    onGui([line] { qCWarning(gstRuntimeLog).noquote() << line; });
}

} // namespace GstRuntime
