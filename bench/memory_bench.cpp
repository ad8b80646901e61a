// Memory benchmark: proportional set size (PSS, /proc/PID/smaps_rollup) of the app, started
// against the local fake backend with a fresh HOME, after its window has been shown and it has
// been idle for a while, versus the bare Qt Widgets window program after the same idle time.
// The two run one after the other: running side by side they would share their libraries'
// pages and each would look smaller.
// Usage: memory_bench APP BARE_WINDOW [IDLE_SECONDS]   (IDLE_SECONDS defaults to 30)
// Prints "memory_pss_kib" (and "memory_rss_kib" for information); exits 1 over the budget of 2x.
#include "bench_figure.h"
#include "bench_process.h"
#include "fake_backend.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr double kMemoryBudget = 2.0;
constexpr int kPaintTimeoutMs = 20000;

struct MemoryUse
{
    double pssKib = 0;
    double rssKib = 0;
};

// The "Pss:" and "Rss:" lines of smaps_rollup, in kB.
std::optional<MemoryUse> memoryRollup(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    MemoryUse use;
    bool sawPss = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "Pss:") {
            use.pssKib = fields[1].toDouble();
            sawPss = true;
        } else if (fields[0] == "Rss:") {
            use.rssKib = fields[1].toDouble();
        }
    }
    if (!sawPss)
        return std::nullopt;
    return use;
}

std::optional<MemoryUse> memoryAfterIdle(const QString &program, const FakeBackend &backend,
                                         int idleSeconds)
{
    BenchProcess process(program, backend, false);
    process.start();
    if (!process.waitForFirstPaint(kPaintTimeoutMs)) {
        std::fprintf(stderr, "memory_bench: %s never painted\n", qPrintable(program));
        return std::nullopt;
    }
    process.idle(idleSeconds * 1000);
    if (!process.running()) {
        std::fprintf(stderr, "memory_bench: %s ended while idle\n", qPrintable(program));
        return std::nullopt;
    }
    return memoryRollup(process.pid());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: memory_bench APP BARE_WINDOW [IDLE_SECONDS]\n");
        return 2;
    }
    const QString appProgram = QString::fromLocal8Bit(argv[1]);
    const QString bareProgram = QString::fromLocal8Bit(argv[2]);
    const int idleSeconds = argc > 3 ? std::max(0, std::atoi(argv[3])) : 30;

    FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "memory_bench: the fake backend did not start\n");
        return 2;
    }
    const std::optional<MemoryUse> appUse = memoryAfterIdle(appProgram, backend, idleSeconds);
    const std::optional<MemoryUse> bareUse = memoryAfterIdle(bareProgram, backend, idleSeconds);
    if (!appUse || !bareUse)
        return 1;
    BenchFigure::report("memory_rss_kib", appUse->rssKib, bareUse->rssKib, std::nullopt);
    return BenchFigure::report("memory_pss_kib", appUse->pssKib, bareUse->pssKib, kMemoryBudget)
               ? 0
               : 1;
}
