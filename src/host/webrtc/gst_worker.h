#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>

// A lane of the plug-in's work: what is posted to it runs one function after another, in the
// order it was posted. GStreamer is initialised on it before the first function runs (once for
// the process: a second lane waits for the first one's initialisation).
//
// A teardown that takes longer than its limit (a pipeline whose stop hangs on a wedged device or
// sound server) is left to the thread running it, which ends once it returns, if ever; a new
// thread goes on with the queue, and the teardown is logged once. Lives as long as the process,
// since teardowns may still be queued at exit.
class GstWorker
{
public:
    // The name shows in debuggers and in /proc (at most 15 characters).
    GstWorker(const char *name, std::chrono::milliseconds teardownLimit);
    GstWorker(const GstWorker &) = delete;
    GstWorker &operator=(const GstWorker &) = delete;

    void post(std::function<void()> function);
    // `what` names the pipeline and the devices it may hold, for the log line.
    void postTeardown(QString what, std::function<void()> teardown);

private:
    using Clock = std::chrono::steady_clock;
    struct Task
    {
        std::function<void()> function;
        std::optional<QString> teardown;
    };

    void startRunner();
    void run(quint64 runner);
    void watch();

    const char *m_name;
    std::chrono::milliseconds m_teardownLimit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_teardownChanged;
    std::deque<Task> m_queue;
    // The thread that takes the queue's tasks; an older one ends after its task.
    quint64 m_runner = 0;
    // The teardown under way: since when, and what it is.
    std::optional<Clock::time_point> m_teardownSince;
    QString m_teardownWhat;
};
