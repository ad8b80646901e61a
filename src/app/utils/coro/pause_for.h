#pragma once

#include <QCoroTask>

#include <chrono>

// Waits `delay` on an AppTimer, so a test drives the pause with ManualTimers instead of the
// wall clock (QCoro::sleepFor waits on a plain QTimer).
QCoro::Task<> pauseFor(std::chrono::milliseconds delay);
