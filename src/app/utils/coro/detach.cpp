#include "utils/coro/detach.h"

#include "utils/exception_text.h"
#include "utils/failure_log.h"

namespace {

QCoro::Task<> detachRun(QCoro::Task<> task, QString tag)
{
    try {
        co_await std::move(task);
    } catch (...) {
        FailureLog::error(
            QStringLiteral("Unhandled failure: ") + exceptionText(std::current_exception()), tag);
    }
}

} // namespace

void detach(QCoro::Task<> task, const char *tag)
{
    // The wrapper owns the task; dropping the wrapper's handle lets it finish on its own.
    [[maybe_unused]] QCoro::Task<> running = detachRun(std::move(task), QString::fromUtf8(tag));
}
