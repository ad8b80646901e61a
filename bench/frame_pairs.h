#pragma once

#include <QElapsedTimer>

#include <vector>

class QWidget;

// A change of an open window timed against a full repaint of the same window at the same size
// with nothing changed, in interleaved pairs: a busy moment of the machine, a slower drawing
// back-end or a slower CPU falls on both sides of a pair and cancels out of the ratio.
// The benchmark measures both sides after the same warm-up and adds one pair per change.
class FramePairs
{
public:
    // Milliseconds that `work` takes.
    template <typename Work> static double time(Work &&work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        return double(timer.nsecsElapsed()) / 1e6;
    }

    // Milliseconds that a full repaint of `window` takes: every visible widget in it painted
    // again, nothing changed. (QWidget::repaint() of the window alone leaves out a child that
    // paints all of its own area, such as a page, and would time the window's margins.)
    static double timeFullRepaint(QWidget &window);

    void add(double changeMs, double repaintMs);
    int size() const { return int(m_change.size()); }

    // For a "slowest" figure: the 95th percentile of the changes against the 95th percentile
    // of the repaints; budget for the ratio. Prints beside it, shown only, the slowest change
    // against one 16 ms frame as NAME_vs_frame (the figure's former absolute form).
    bool reportSlowest(const char *name, double budget) const;

private:
    void reportAbsolute(const char *name) const;

    std::vector<double> m_change;
    std::vector<double> m_repaint;
};
