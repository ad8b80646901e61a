/*
 * Gives the host a window of 1280 by 800 that keeps its geometry when content is installed.
 */
#include "main_window.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(1280, 800);
}

void MainWindow::setContentKeepingFrame(QWidget *content)
{
    const QRect frame = geometry();
    setCentralWidget(content);
    setGeometry(frame);
    update();
}
