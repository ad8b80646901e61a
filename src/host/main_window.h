#pragma once

#include <QMainWindow>

// The host's main window. The app library installs its content and manages title, size and
// hiding to the tray; the window itself adds nothing but keeping its frame.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Installs the content without letting its size hints move or resize the window.
    void setContentKeepingFrame(QWidget *content);
};
