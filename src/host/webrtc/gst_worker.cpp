#include "gst_worker.h"

#include "gst_runtime.h"

#include <pthread.h>

#include <thread>

GstWorker::GstWorker(const char *name, std::chrono::milliseconds teardownLimit)
    : m_name(name)
    , m_teardownLimit(teardownLimit)
{
    {
        const std::lock_guard lock(m_mutex);
        startRunner();
    }
    std::thread watcher([this] { watch(); });
    pthread_setname_np(watcher.native_handle(), "kalvoro-watch");
    watcher.detach();
}

void GstWorker::post(std::function<void()> function)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(function), std::nullopt});
    }
    m_wake.notify_all();
}

void GstWorker::postTeardown(QString what, std::function<void()> teardown)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(teardown), std::move(what)});
    }
    m_wake.notify_all();
}

// With the mutex held.
void GstWorker::startRunner()
{
    const quint64 runner = ++m_runner;
    std::thread thread([this, runner] { run(runner); });
    pthread_setname_np(thread.native_handle(), m_name);
    thread.detach();
}

void GstWorker::run(quint64 runner)
{
    GstRuntime::initializeHere();
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [&] { return !m_queue.empty() || m_runner != runner; });
        if (m_runner != runner)
            return;
        Task next = std::move(m_queue.front());
        m_queue.pop_front();
        if (next.teardown) {
            m_teardownSince = Clock::now();
            m_teardownWhat = *next.teardown;
            m_teardownChanged.notify_all();
        }
        lock.unlock();
        next.function();
        lock.lock();
        // Left behind while it ran: the queue is another thread's now.
        if (m_runner != runner)
            return;
        if (next.teardown) {
            m_teardownSince.reset();
            m_teardownChanged.notify_all();
        }
    }
}

void GstWorker::watch()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_teardownChanged.wait(lock, [this] { return m_teardownSince.has_value(); });
        const Clock::time_point since = *m_teardownSince;
        const bool finished = m_teardownChanged.wait_until(lock, since + m_teardownLimit, [&] {
            return !m_teardownSince || *m_teardownSince != since;
        });
        if (finished)
            continue;
        const QString line =
            QStringLiteral("the teardown of %1 did not finish within %2 s: left on a thread of "
                           "its own, its pipeline leaked")
                .arg(m_teardownWhat)
                .arg(std::chrono::duration_cast<std::chrono::seconds>(m_teardownLimit).count());
        m_teardownSince.reset();
        startRunner();
        lock.unlock();
        GstRuntime::logWarning(line);
        lock.lock();
    }
}
