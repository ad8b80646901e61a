#include "frame_pairs.h"

#include "bench_figure.h"

#include <QWidget>

#include <algorithm>
#include <string>

namespace {

constexpr double kFrameMs = 16.0;

} // namespace

double FramePairs::timeFullRepaint(QWidget &window)
{
    // Marking a widget for painting is bookkeeping; the repaint paints what is marked.
    window.update();
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (widget->isVisible())
            widget->update();
    }
    return time([&window] { window.repaint(); });
}

void FramePairs::add(double changeMs, double repaintMs)
{
    m_change.push_back(changeMs);
    m_repaint.push_back(repaintMs);
}

bool FramePairs::reportSlowest(const char *name, double budget) const
{
    reportAbsolute(name);
    const double change = BenchFigure::percentile(m_change, 0.95);
    const double repaint = BenchFigure::percentile(m_repaint, 0.95);
    return BenchFigure::report(name, change, repaint, budget);
}

void FramePairs::reportAbsolute(const char *name) const
{
    std::string absolute = name;
    if (absolute.size() > 3 && absolute.compare(absolute.size() - 3, 3, "_ms") == 0)
        absolute.resize(absolute.size() - 3);
    absolute += "_vs_frame_ms";
    const double slowest =
        m_change.empty() ? 0 : *std::max_element(m_change.begin(), m_change.end());
    BenchFigure::report(absolute.c_str(), slowest, kFrameMs, std::nullopt);
}
