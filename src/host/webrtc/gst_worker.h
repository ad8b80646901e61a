#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// A thread of the plug-in that runs what is posted to it one function after another, in the
// order it was posted. GStreamer is initialised on it before the first function runs (once for
// the process: a second worker waits for the first one's initialisation). Lives as long as the
// process, since teardowns may still be queued at exit.
class GstWorker
{
public:
    // The name shows in debuggers and in /proc (at most 15 characters).
    explicit GstWorker(const char *name);
    GstWorker(const GstWorker &) = delete;
    GstWorker &operator=(const GstWorker &) = delete;

    void post(std::function<void()> function);

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
};
