/*
 * Turns benchmark measurements into printed result lines and a pass or fail answer. Both report
 * functions compute a ratio and hand it to print, which formats the line and compares the ratio
 * with the budget. The statistics take their vectors by value, so sorting leaves the caller's
 * order, and thus the pairing by index, intact.
 */
#include "bench_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

double ratioOf(double value, double baseline)
{
    if (baseline > 0)
        return value / baseline;
    // A positive value over a zero baseline exceeds any finite budget, while 0 over 0 gives 0 and
    // passes.
    return value > 0 ? std::numeric_limits<double>::infinity() : value;
}

} // namespace

bool BenchFigure::report(const char *name, double value, double baseline,
                         std::optional<double> budget)
{
    return print(name, value, baseline, ratioOf(value, baseline), budget);
}

bool BenchFigure::reportPairs(const char *name, const std::vector<double> &values,
                              const std::vector<double> &baselines, std::optional<double> budget)
{
    const size_t pairs = std::min(values.size(), baselines.size());
    std::vector<double> ratios;
    ratios.reserve(pairs);
    for (size_t i = 0; i < pairs; ++i)
        ratios.push_back(ratioOf(values[i], baselines[i]));
    // Pairs 10/5, 12/6 and 90/5 give ratios 2, 2 and 18, so 2 is judged, though the medians shown
    // are 12 and 5.
    return print(name, median(values), median(baselines), median(ratios), budget);
}

bool BenchFigure::print(const char *name, double value, double baseline, double ratio,
                        std::optional<double> budget)
{
    // The limit is inclusive, and without a budget the result is true.
    const bool within = !budget || ratio <= *budget;
    char budgetText[32] = "-";
    if (budget)
        std::snprintf(budgetText, sizeof budgetText, "%.2f", *budget);
    std::printf("%-41s %12.2f %12.2f %8.2f %8s %s\n", name, value, baseline, ratio, budgetText,
                !budget  ? "-"
                : within ? "ok"
                         : "OVER");
    std::fflush(stdout);
    return within;
}

void BenchFigure::noteRuns(int runs)
{
    if (runs >= 10)
        return;
    std::printf("note: %d runs of each program, a quick look (10 or more to judge by)\n", runs);
    std::fflush(stdout);
}

double BenchFigure::median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // An even count averages the middle two: 1, 2, 4, 9 gives 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double BenchFigure::percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ranks count from 1: ten values at 0.95 give 9.5, rounded up to rank 10, index 9. The clamp
    // keeps the index inside the list.
    const auto rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}
