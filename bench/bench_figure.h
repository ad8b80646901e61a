#pragma once

#include <optional>
#include <vector>

// One line of a benchmark's result, in the form bench/run collects:
//   NAME VALUE BASELINE RATIO BUDGET VERDICT
// RATIO is VALUE / BASELINE (VALUE itself when the baseline is 0); BUDGET is the highest ratio
// allowed, "-" for a figure that is only shown. VERDICT is "ok", "OVER" or "-".
class BenchFigure
{
public:
    // Prints the line; true unless the ratio is over the budget.
    static bool report(const char *name, double value, double baseline,
                       std::optional<double> budget);
    static double median(std::vector<double> values);
};
