#include "support/fake_process_runner.h"

#include <stdexcept>

QCoro::Task<int> FakeProcessRunner::run(QString program, QStringList arguments)
{
    commands.append(QStringList{program} + arguments);
    if (unstartable.contains(program))
        throw std::runtime_error("ProcessException: No such file or directory, command: "
                                 + program.toStdString());
    const int code = exitCodes.value(program, 0);
    co_return code;
}
