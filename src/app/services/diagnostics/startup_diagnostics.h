#pragma once

#include "utils/coro/wait_at_most.h"
#include "utils/stack_trace.h"

#include <QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

// Records how the app came up: every line goes to memory, the console and a log file that is
// emptied at each start, so a start-up that hangs on a user's machine can be diagnosed. Runs the
// start-up steps under their time budgets and sends the whole log once per process as an
// encrypted report. Static only, so it works before any other service exists.
class StartupDiagnostics
{
public:
    static void init();
    static void log(const QString &text);

    // Runs the operation and waits for it at most `budget`. Gives its result, or nothing when
    // it failed or overran; never throws. An overrunning operation is not cancelled.
    template <typename T>
    static QCoro::Task<std::optional<typename WaitOutcome<T>::Value>>
    stepWithTimeout(QString label, std::chrono::milliseconds budget,
                    std::function<QCoro::Task<T>()> operation)
    {
        logStepStart(label, budget);
        QElapsedTimer stopwatch;
        stopwatch.start();
        // Named, not a temporary of the awaited call (coroutine rule 1).
        std::function<void(std::exception_ptr)> onLateFailure = [label](std::exception_ptr error) {
            logLateFailure(label, error);
        };
        auto outcome =
            co_await waitAtMost<T>(std::move(operation), budget, std::move(onLateFailure));
        const qint64 elapsed = stopwatch.elapsed();
        if (outcome.status == WaitStatus::Done) {
            logStepDone(label, elapsed);
            co_return std::move(outcome.value);
        }
        logStepFailure(label, elapsed, budget, outcome.error, outcome.caughtAt);
        co_return std::nullopt;
    }

    // Sends the encrypted start-up report; awaitable, never throws.
    static QCoro::Task<> uploadToServer(QString appVersion, QString deviceId);

    // "[" + local time stamp + "] " is the prefix of every line.
    static QString timestamp(const QDateTime &local);
    static QString timestampNow();
    // The folder of the start-up log, from the environment (XDG_CACHE_HOME, HOME, TMPDIR).
    static QString resolveDir();
    static QString reportAddress();
    // The report's plain text: a JSON object with the whole log.
    static QByteArray buildReport(const QString &appVersion, const QString &deviceId);
    // The envelope {"v", "iv", "data"} sealed with the given 32-byte key.
    static QByteArray sealReport(const QByteArray &plainText, const QByteArray &key);

    static QStringList entries();
    static QString logFilePath();
    static bool stepFailed();
    // Forgets all state, closes the file; for tests only.
    static void resetForTests();

private:
    static void logStepStart(const QString &label, std::chrono::milliseconds budget);
    static void logStepDone(const QString &label, qint64 elapsedMs);
    // A plain failure is followed by up to eight lines of the stack where its error was made
    // (the app's own errors keep it) or else where it was caught; a time-out by none.
    static void logStepFailure(const QString &label, qint64 elapsedMs,
                               std::chrono::milliseconds budget, std::exception_ptr error,
                               const StackTrace &caughtAt);
    static void logLateFailure(const QString &label, std::exception_ptr error);
};
