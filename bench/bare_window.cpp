// The baseline of the start-up and memory benchmarks: the smallest Qt Widgets program that
// shows a window. Prints "FIRST_PAINT <ms since process start>" on its first paint.
#include "first_paint_report.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ReportsFirstPaint<QWidget> window;
    window.resize(1280, 800);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.show();
    return app.exec();
}
