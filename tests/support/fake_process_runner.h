#pragma once

#include "services/platform/process_runner.h"

#include <QList>
#include <QMap>

// Records every command and answers the exit code the test set for its program (0 when none);
// a program in `unstartable` fails to start.
class FakeProcessRunner : public ProcessRunner
{
public:
    QCoro::Task<int> run(QString program, QStringList arguments) override;

    QList<QStringList> commands; // program followed by its arguments
    QMap<QString, int> exitCodes;
    QStringList unstartable;
};
