#pragma once

#include <optional>
#include <vector>

// One line of a benchmark's result, in the form bench/run collects:
//   NAME VALUE BASELINE RATIO BUDGET VERDICT
// RATIO is VALUE / BASELINE (VALUE itself when the baseline is 0) unless the figure is a
// median of per-pair ratios; BUDGET is the highest ratio allowed, "-" for a figure that is only
// shown. VERDICT is "ok", "OVER" or "-".
class BenchFigure
{
public:
    // Prints the line; true unless the ratio is over the budget.
    static bool report(const char *name, double value, double baseline,
                       std::optional<double> budget);
    // Each value measured beside its own baseline (the same run, the same moment of the
    // machine): RATIO is the median of the per-pair ratios, VALUE and BASELINE the medians of
    // either side, shown for scale. A load that falls on one pair moves one ratio, not the
    // figure. The two lists pair by index.
    static bool reportPairs(const char *name, const std::vector<double> &values,
                            const std::vector<double> &baselines, std::optional<double> budget);
    // A line "note: ..." that bench/run shows beside the figures when a start-up figure rests
    // on fewer than ten runs of each program: a quick look, not a figure to judge by.
    static void noteRuns(int runs);
    static double median(std::vector<double> values);
    // The nearest-rank percentile, `fraction` in (0, 1].
    static double percentile(std::vector<double> values, double fraction);

private:
    static bool print(const char *name, double value, double baseline, double ratio,
                      std::optional<double> budget);
};
