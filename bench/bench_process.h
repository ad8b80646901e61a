#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

class FakeBackend;

// A program started the way the benchmarks compare programs: offscreen, with a fresh HOME,
// against the fake backend of this process (its authority pinned, as a normal run pins its
// roots), and cut off from the user's session and system buses. Without buses the key store and the
// desktop services fail at once, so the figures do not depend on what the machine's session runs,
// and nothing touches the user's own keyring. The program reports "FIRST_PAINT <ms since start>" on
// its first paint (FirstPaintProbe).
class BenchProcess
{
public:
    BenchProcess(const QString &program, const FakeBackend &backend, bool quitAfterPaint);
    // Keeps the session bus this process runs in (a private one with an unlocked key store,
    // scripts/with-keyring), still without a system bus: a desktop without a battery service.
    void useSessionBus();
    // The system bus at `address` (a private one whose services the benchmark provides).
    void useSystemBus(const QString &address);
    // Sets a variable of the program's environment.
    void setEnvironment(const QString &name, const QString &value);
    // The program's fresh HOME, for files it should find there at its start.
    QString home() const { return m_home.path(); }
    ~BenchProcess();

    void start();
    // Runs this process's event loop (the fake backend lives in it) until the program has
    // painted; milliseconds from its start, or nothing when it never did in time.
    std::optional<double> waitForFirstPaint(int timeoutMs);
    // Keeps the event loop turning for this long.
    void idle(int ms);
    qint64 pid() const { return m_process.processId(); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    void readOutput();
    // The milliseconds of the program's "FIRST_PAINT" line, once it has written all of it.
    std::optional<double> paintMarker() const;

    QString m_program;
    QTemporaryDir m_home;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_output;
};
