#include "utils/first_paint_probe.h"

#include "utils/console.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <ctime>

FirstPaintProbe::FirstPaintProbe(QWidget *page)
    : QObject(page)
    , m_page(page)
{}

void FirstPaintProbe::watch(QWidget *page)
{
    if (!page || !qEnvironmentVariableIsSet("KALVORO_BENCH_T0_NS"))
        return;
    const QByteArray only = qgetenv("KALVORO_BENCH_PAINT_OF");
    if (!only.isEmpty() && only != page->metaObject()->className())
        return;
    // Application-wide, for the page's children too; removed with the first report.
    qApp->installEventFilter(new FirstPaintProbe(page));
}

bool FirstPaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || !m_page || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (widget != m_page && !m_page->isAncestorOf(widget))
        return false;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double start = qEnvironmentVariable("KALVORO_BENCH_T0_NS").toDouble();
    Console::line(QStringLiteral("FIRST_PAINT ")
                  + QString::number((now.tv_sec * 1e9 + now.tv_nsec - start) / 1e6, 'f', 2));
    qApp->removeEventFilter(this);
    if (qEnvironmentVariableIsSet("KALVORO_BENCH_QUIT_AFTER_PAINT"))
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    return false;
}
