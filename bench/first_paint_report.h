#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPaintEvent>

#include <cstdio>
#include <ctime>

// What the benchmark's reference windows print on their first paint: "FIRST_PAINT <ms since
// process start>" (the benchmark passes the monotonic start time in KALVORO_BENCH_T0_NS), then
// they quit when KALVORO_BENCH_QUIT_AFTER_PAINT is set.
inline void reportFirstPaint()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double start = qEnvironmentVariable("KALVORO_BENCH_T0_NS").toDouble();
    std::printf("FIRST_PAINT %.2f\n", (now.tv_sec * 1e9 + now.tv_nsec - start) / 1e6);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("KALVORO_BENCH_QUIT_AFTER_PAINT"))
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// A widget of type Base that reports its first paint.
template <class Base> class ReportsFirstPaint : public Base
{
public:
    using Base::Base;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        Base::paintEvent(event);
        if (m_painted)
            return;
        m_painted = true;
        reportFirstPaint();
    }

private:
    bool m_painted = false;
};
