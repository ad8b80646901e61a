// Start-up benchmark: process start to first page painted, the app against the local fake
// backend versus the stack's floor (the bare window plus only what the app's stack must do
// before a first page) and the bare Qt Widgets window, in alternating runs (one warm-up run of
// each first, so all start from a warm file cache). Each figure is the median of the per-run
// ratios, every app run against the floor's (or bare window's) run beside it, so a busy moment
// of the machine moves one ratio, not the figure.
// Usage: startup_bench APP BARE_WINDOW RUNS STACK_FLOOR_WINDOW
// Prints "startup_first_paint_ms" against the floor (see BenchFigure), exits 1 over its budget
// of 1.25x; shows without a budget "startup_vs_bare_ms" (the same figure against the bare
// window) and "startup_stack_floor_ms" (the floor against the bare window). Fewer than ten runs
// are marked as a quick look.
//
// startup_bench --session-bus APP BARE_WINDOW [RUNS], run inside a private session bus with an
// unlocked key store (scripts/with-keyring), shows without a budget "startup_no_battery_ms":
// the same figure on a desktop whose key store answers but which has no battery service. The
// device step then makes its three battery attempts with two 500 ms pauses, so the first page
// comes after at least a second (the window shows the brand's background meanwhile).
#include "bench_figure.h"
#include "bench_process.h"
#include "fake_backend.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// What the program does beyond the floor (its own library, the start-up steps, the first page)
// costs at most a quarter of the floor again.
constexpr double kStartupBudget = 1.25;
constexpr int kPaintTimeoutMs = 15000;

std::optional<double> startupFirstPaint(const QString &program, const FakeBackend &backend,
                                        bool sessionBus = false)
{
    BenchProcess process(program, backend, true);
    if (sessionBus)
        process.useSessionBus();
    process.start();
    return process.waitForFirstPaint(kPaintTimeoutMs);
}

int startupWithoutBattery(const QString &appProgram, const QString &bareProgram, int runs,
                          const FakeBackend &backend)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "startup_bench: --session-bus needs a session bus "
                             "(run it under scripts/with-keyring)\n");
        return 2;
    }
    std::vector<double> appTimes;
    std::vector<double> bareTimes;
    startupFirstPaint(appProgram, backend, true);
    for (int i = 0; i < runs; ++i) {
        if (auto t = startupFirstPaint(appProgram, backend, true))
            appTimes.push_back(*t);
        if (auto t = startupFirstPaint(bareProgram, backend))
            bareTimes.push_back(*t);
    }
    if (appTimes.empty() || bareTimes.empty()) {
        std::fprintf(stderr, "startup_bench: a program never painted\n");
        return 1;
    }
    if (appTimes.size() != bareTimes.size()) {
        std::fprintf(stderr, "startup_bench: a program did not paint in every run\n");
        return 1;
    }
    BenchFigure::reportPairs("startup_no_battery_ms", appTimes, bareTimes, std::nullopt);
    BenchFigure::noteRuns(runs);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool sessionBus = argc > 1 && std::strcmp(argv[1], "--session-bus") == 0;
    if (sessionBus) {
        --argc;
        ++argv;
    }
    if (argc < 3 || (!sessionBus && argc < 5)) {
        std::fprintf(stderr, "usage: startup_bench APP BARE_WINDOW RUNS STACK_FLOOR_WINDOW\n"
                             "       startup_bench --session-bus APP BARE_WINDOW [RUNS]\n");
        return 2;
    }
    const QString appProgram = QString::fromLocal8Bit(argv[1]);
    const QString bareProgram = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10;
    const QString floorProgram = sessionBus ? QString() : QString::fromLocal8Bit(argv[4]);

    FakeBackend backend;
    if (!backend.start()) {
        std::fprintf(stderr, "startup_bench: the fake backend did not start\n");
        return 2;
    }
    if (sessionBus)
        return startupWithoutBattery(appProgram, bareProgram, runs, backend);

    std::vector<double> appTimes;
    std::vector<double> bareTimes;
    std::vector<double> floorTimes;
    startupFirstPaint(appProgram, backend);
    startupFirstPaint(bareProgram, backend);
    startupFirstPaint(floorProgram, backend);
    // The floor runs between the other two, so each app run has its floor run beside it; the
    // order turns round every time, so neither side of a pair always comes first.
    const struct
    {
        const QString &program;
        std::vector<double> &times;
    } order[] = {{appProgram, appTimes}, {floorProgram, floorTimes}, {bareProgram, bareTimes}};
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            const auto &next = order[i % 2 ? 2 - k : k];
            if (auto t = startupFirstPaint(next.program, backend))
                next.times.push_back(*t);
        }
    }
    const size_t painted = appTimes.size() + bareTimes.size() + floorTimes.size();
    if (painted < size_t(3 * runs)) {
        std::fprintf(stderr, "startup_bench: a program did not paint in %d of %d runs\n",
                     int(size_t(3 * runs) - painted), 3 * runs);
        return 1;
    }
    BenchFigure::reportPairs("startup_stack_floor_ms", floorTimes, bareTimes, std::nullopt);
    BenchFigure::reportPairs("startup_vs_bare_ms", appTimes, bareTimes, std::nullopt);
    const bool within =
        BenchFigure::reportPairs("startup_first_paint_ms", appTimes, floorTimes, kStartupBudget);
    BenchFigure::noteRuns(runs);
    return within ? 0 : 1;
}
