#include "utils/failure_log.h"

#include <QDebug>

#include <atomic>

namespace {

// Constant-initialised, so an install during another file's static set-up always sticks.
std::atomic<FailureLog::Sink> failureSink{nullptr};

} // namespace

namespace FailureLog {

void install(Sink sink)
{
    failureSink.store(sink);
}

void error(const QString &message, const QString &tag)
{
    if (const Sink sink = failureSink.load()) {
        sink(message, tag);
        return;
    }
    qWarning().noquote() << QStringLiteral("[%1] %2").arg(tag, message);
}

} // namespace FailureLog
