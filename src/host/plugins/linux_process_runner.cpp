#include "plugins/linux_process_runner.h"

#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <stdexcept>

namespace {

// What became of a started process: it ended, or it could not be started or crashed.
struct ProcessRunnerState
{
    bool done = false;
    std::coroutine_handle<> waiter;

    void finish()
    {
        if (done)
            return;
        done = true;
        if (waiter)
            QTimer::singleShot(0, [handle = waiter] { handle.resume(); });
    }
};

struct ProcessRunnerAwaiter
{
    std::shared_ptr<ProcessRunnerState> state;

    bool await_ready() const noexcept { return state->done; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiter = handle; }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<int> LinuxProcessRunner::run(QString program, QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());

    // Ends on "finished", or on an error that means the program never ran or died; QCoro's own
    // start() waits out its whole time-out when the program cannot be started.
    auto state = std::make_shared<ProcessRunnerState>();
    bool failedToStart = false;
    QObject::connect(process.get(), &QProcess::finished, process.get(),
                     [state] { state->finish(); });
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(),
                     [state, &failedToStart](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             failedToStart = true;
                             state->finish();
                         }
                     });
    process->start(QIODevice::ReadOnly);
    ProcessRunnerAwaiter awaiter{state};
    co_await awaiter;

    if (failedToStart) {
        throw std::runtime_error(
            ("ProcessException: " + process->errorString() + ", command: " + program)
                .toStdString());
    }
    if (process->exitStatus() != QProcess::NormalExit)
        throw std::runtime_error(("ProcessException: " + program + " crashed").toStdString());
    co_return process->exitCode();
}
