// Memory benchmark: proportional set size (PSS, /proc/PID/smaps_rollup) of the app, started
// against the local fake backend with a fresh HOME, after its window has been shown and it has
// been idle for a while, versus the bare Qt Widgets window program after the same idle time.
// The two run one after the other (side by side they would share their libraries' pages and
// each would look smaller), in the order app, bare, bare, app: PSS splits a shared page among
// every process that maps it, so other programs starting or ending on the machine move both
// figures, and the mirrored order cancels a steady drift.
// Usage: memory_bench APP BARE_WINDOW [IDLE_SECONDS]   (IDLE_SECONDS defaults to 30)
// Prints "memory_pss_kib" (and "memory_rss_kib" for information), each the mean of the two
// runs of a program; exits 1 over the budget of 2x.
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
    MemoryUse appMean;
    MemoryUse bareMean;
    for (const bool isApp : {true, false, false, true}) {
        const std::optional<MemoryUse> use =
            memoryAfterIdle(isApp ? appProgram : bareProgram, backend, idleSeconds);
        if (!use)
            return 1;
        MemoryUse &sum = isApp ? appMean : bareMean;
        sum.pssKib += use->pssKib / 2;
        sum.rssKib += use->rssKib / 2;
    }
    BenchFigure::report("memory_rss_kib", appMean.rssKib, bareMean.rssKib, std::nullopt);
    return BenchFigure::report("memory_pss_kib", appMean.pssKib, bareMean.pssKib, kMemoryBudget)
               ? 0
               : 1;
}
