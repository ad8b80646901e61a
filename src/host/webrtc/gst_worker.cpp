#include "gst_worker.h"

#include "gst_runtime.h"

#include <pthread.h>

#include <thread>

GstWorker::GstWorker(const char *name)
{
    std::thread thread([this] { run(); });
    pthread_setname_np(thread.native_handle(), name);
    thread.detach();
}

void GstWorker::post(std::function<void()> function)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(function));
    }
    m_wake.notify_one();
}

void GstWorker::run()
{
    GstRuntime::initializeHere();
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
