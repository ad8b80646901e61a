// Start-up benchmark: process start to first page painted, the app against the local fake
// backend versus the bare Qt Widgets window program, median of several alternating runs.
// Usage: startup_bench APP BARE_WINDOW [RUNS]
// Prints "startup_first_paint_ms <app> <baseline> <ratio>" and exits 1 when the ratio is over 2.
#include "fake_backend.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

constexpr double kBudgetRatio = 2.0;

std::optional<double> firstPaintMs(const QString &program, const QProcessEnvironment &base)
{
    QTemporaryDir home;
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KALVORO_BENCH_QUIT_AFTER_PAINT"), QStringLiteral("1"));
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    env.insert(QStringLiteral("KALVORO_BENCH_T0_NS"),
               QString::number(static_cast<double>(now.tv_sec) * 1e9 + now.tv_nsec, 'f', 0));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, {});
    // The fake backend lives in this process, so keep its event loop turning while we wait.
    QByteArray output;
    for (int i = 0; i < 3000 && process.state() != QProcess::NotRunning; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForReadyRead(5);
        output += process.readAllStandardOutput();
        if (output.contains("FIRST_PAINT "))
            break;
    }
    process.kill();
    process.waitForFinished(2000);
    output += process.readAllStandardOutput();
    const int at = output.indexOf("FIRST_PAINT ");
    if (at < 0)
        return std::nullopt;
    const QByteArray rest = output.mid(at + 12);
    return rest.left(rest.indexOf('\n')).toDouble();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_bench APP BARE_WINDOW [RUNS]\n");
        return 2;
    }
    const QString appProgram = QString::fromLocal8Bit(argv[1]);
    const QString bareProgram = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 10;

    FakeBackend backend;
    if (!backend.start())
        return 2;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KALVORO_API_HOST"), backend.hostAndPort());
    env.insert(QStringLiteral("KALVORO_SYSTEM_CA"), backend.caPemPath());
    env.insert(QStringLiteral("KALVORO_PINNED_CA"), backend.caPemPath());

    std::vector<double> appTimes;
    std::vector<double> bareTimes;
    // One warm-up run each so both start from a warm file cache.
    firstPaintMs(appProgram, env);
    firstPaintMs(bareProgram, env);
    for (int i = 0; i < runs; ++i) {
        if (auto t = firstPaintMs(appProgram, env))
            appTimes.push_back(*t);
        if (auto t = firstPaintMs(bareProgram, env))
            bareTimes.push_back(*t);
    }
    if (appTimes.empty() || bareTimes.empty()) {
        std::fprintf(stderr, "startup_bench: a program never painted\n");
        return 1;
    }
    const double appMedian = median(appTimes);
    const double bareMedian = median(bareTimes);
    const double ratio = appMedian / bareMedian;
    std::printf("startup_first_paint_ms %.1f %.1f %.2f (budget %.1f)\n", appMedian, bareMedian,
                ratio, kBudgetRatio);
    return ratio <= kBudgetRatio ? 0 : 1;
}
