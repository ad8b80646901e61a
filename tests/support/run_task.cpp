#include "support/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Sanitized code runs a few times slower (a TLS exchange alone takes seconds there), so its
// waits get four times as long. The limit only ends a wait that went wrong; what a test waits
// for stays the same.
std::chrono::milliseconds waitLimit(std::chrono::milliseconds limit)
{
#if defined(__SANITIZE_ADDRESS__)
    return limit * 4;
#else
    return limit;
#endif
}

} // namespace

bool waitUntil(const std::function<bool()> &predicate, std::chrono::milliseconds limit)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() >= waitLimit(limit).count())
            return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void spinFor(std::chrono::milliseconds duration)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}
