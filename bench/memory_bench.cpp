// Memory benchmark: proportional set size (PSS, /proc/PID/smaps_rollup) of the app, started
// against the local fake backend with a fresh HOME, after its window has been shown and it has
// been idle for a while, versus the stack's floor (bench/stack_floor_window) and the bare Qt
// Widgets window program after the same idle time. They run one after the other (side by side
// they would share their libraries' pages and each would look smaller), in the order app,
// floor, bare, bare, floor, app: PSS splits a shared page among every process that maps it, so
// other programs starting or ending on the machine move every figure, and the mirrored order
// cancels a steady drift.
// Usage: memory_bench APP BARE_WINDOW IDLE_SECONDS STACK_FLOOR_WINDOW
// Prints "memory_pss_kib" against the floor, exits 1 over its budget of 1.25x; shows without a
// budget "memory_pss_vs_bare_kib" and "memory_rss_kib". Each figure is the mean of the two runs
// of a program.
#include "bench_figure.h"
#include "bench_process.h"
#include "fake_backend.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// What the program keeps beyond the floor costs at most a quarter of the floor again.
constexpr double kMemoryBudget = 1.25;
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
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: memory_bench APP BARE_WINDOW IDLE_SECONDS STACK_FLOOR_WINDOW\n");
        return 2;
    }
    const QString appProgram = QString::fromLocal8Bit(argv[1]);
    const QString bareProgram = QString::fromLocal8Bit(argv[2]);
    const int idleSeconds = std::max(0, std::atoi(argv[3]));
    const QString floorProgram = QString::fromLocal8Bit(argv[4]);

    FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "memory_bench: the fake backend did not start\n");
        return 2;
    }
    const QString programs[] = {appProgram, floorProgram, bareProgram};
    MemoryUse means[3];
    for (const int which : {0, 1, 2, 2, 1, 0}) {
        const std::optional<MemoryUse> use = memoryAfterIdle(programs[which], backend, idleSeconds);
        if (!use)
            return 1;
        means[which].pssKib += use->pssKib / 2;
        means[which].rssKib += use->rssKib / 2;
    }
    const MemoryUse &appMean = means[0];
    const MemoryUse &floorMean = means[1];
    const MemoryUse &bareMean = means[2];
    BenchFigure::report("memory_rss_kib", appMean.rssKib, floorMean.rssKib, std::nullopt);
    BenchFigure::report("memory_pss_vs_bare_kib", appMean.pssKib, bareMean.pssKib, std::nullopt);
    return BenchFigure::report("memory_pss_kib", appMean.pssKib, floorMean.pssKib, kMemoryBudget)
               ? 0
               : 1;
}
