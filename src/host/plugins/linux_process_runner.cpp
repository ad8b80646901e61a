#include "plugins/linux_process_runner.h"

#include <QCoroProcess>
#include <QProcess>

#include <memory>
#include <stdexcept>

QCoro::Task<int> LinuxProcessRunner::run(QString program, QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto coro = qCoro(process.get());
    if (!co_await coro.start(QIODevice::ReadOnly)) {
        throw std::runtime_error(
            ("ProcessException: " + process->errorString() + ", command: " + program)
                .toStdString());
    }
    co_await coro.waitForFinished(-1);
    if (process->exitStatus() != QProcess::NormalExit)
        throw std::runtime_error(("ProcessException: " + program + " crashed").toStdString());
    co_return process->exitCode();
}
