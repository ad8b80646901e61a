#pragma once

#include "utils/exported.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <vector>

class QMainWindow;
class MitgliedApp;

namespace kalvoro {

// One timed step of the start-up sequence.
struct StartupStep
{
    QString label;
    std::chrono::milliseconds budget;
    std::function<QCoro::Task<>()> run;
};

// The seven steps in the order they run.
std::vector<StartupStep> defaultStartupSteps();

// The entry point of the app library: brings the services up in their timed order, installs
// the root in the host's window and schedules the start-up report. Returns at once; the
// sequence runs on the event loop.
KALVORO_EXPORT void appMain(QMainWindow *window);

// The sequence itself, with the steps and the report delay as parameters so tests can force
// failures and overruns. Completes once the root is installed and the report is scheduled.
QCoro::Task<MitgliedApp *> runStartup(QMainWindow *window, std::vector<StartupStep> steps,
                                      std::chrono::milliseconds reportDelay);

// The handler for exceptions escaping Qt event handlers.
void installErrorHook();

} // namespace kalvoro
