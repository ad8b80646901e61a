#pragma once

#include "services/platform/process_runner.h"

// Runs a program with QProcess: an argument vector, no shell, output discarded.
class LinuxProcessRunner : public ProcessRunner
{
public:
    QCoro::Task<int> run(QString program, QStringList arguments) override;
};
