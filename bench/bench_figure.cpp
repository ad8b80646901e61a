#include "bench_figure.h"

#include <algorithm>
#include <cstdio>
#include <limits>

bool BenchFigure::report(const char *name, double value, double baseline,
                         std::optional<double> budget)
{
    double ratio = value;
    if (baseline > 0)
        ratio = value / baseline;
    else if (value > 0)
        ratio = std::numeric_limits<double>::infinity();
    const bool within = !budget || ratio <= *budget;
    char budgetText[32] = "-";
    if (budget)
        std::snprintf(budgetText, sizeof budgetText, "%.2f", *budget);
    std::printf("%-26s %12.2f %12.2f %8.2f %8s %s\n", name, value, baseline, ratio, budgetText,
                !budget  ? "-"
                : within ? "ok"
                         : "OVER");
    std::fflush(stdout);
    return within;
}

double BenchFigure::median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
