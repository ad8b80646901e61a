#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Benchmark hook: when KALVORO_BENCH_T0_NS holds the monotonic time at which the benchmark
// started this process, prints "FIRST_PAINT <ms>" when the watched page, or any widget inside
// it, is first painted (a page covered by opaque children never gets a paint event of its own),
// and quits when KALVORO_BENCH_QUIT_AFTER_PAINT is set. With KALVORO_BENCH_PAINT_OF naming a
// page's class (a signed-in start times the dashboard, not the welcome page before it), only a
// page of that class is watched. Does nothing in a normal run.
class FirstPaintProbe : public QObject
{
    Q_OBJECT
public:
    static void watch(QWidget *page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaintProbe(QWidget *page);
    QPointer<QWidget> m_page;
};
