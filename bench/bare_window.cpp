// The baseline of the start-up and memory benchmarks: the smallest Qt Widgets program that
// shows a window. Prints "FIRST_PAINT <ms since process start>" on its first paint.
#include <QApplication>
#include <QPaintEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace {
double processAgeMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The benchmark passes the monotonic start time in the environment.
    const double start = qEnvironmentVariable("KALVORO_BENCH_T0_NS").toDouble();
    return (now.tv_sec * 1e9 + now.tv_nsec - start) / 1e6;
}

class Window : public QWidget
{
protected:
    void paintEvent(QPaintEvent *event) override
    {
        QWidget::paintEvent(event);
        if (!m_painted) {
            m_painted = true;
            std::printf("FIRST_PAINT %.2f\n", processAgeMs());
            std::fflush(stdout);
            if (qEnvironmentVariableIsSet("KALVORO_BENCH_QUIT_AFTER_PAINT"))
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(1280, 800);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.show();
    return app.exec();
}
