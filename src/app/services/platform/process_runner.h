#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>

// Runs a program with an argument vector (no shell) and waits until it ends.
class ProcessRunner
{
public:
    static constexpr const char *kindName = "process runner";
    virtual ~ProcessRunner() = default;

    // The program's exit code. Fails when it cannot be started or crashes.
    virtual QCoro::Task<int> run(QString program, QStringList arguments) = 0;
};
