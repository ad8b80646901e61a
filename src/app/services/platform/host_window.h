#pragma once

#include "utils/exported.h"

#include <QMainWindow>
#include <QPointer>

// The main window that the host program created; the app library fills and manages it.
class KALVORO_EXPORT HostWindow
{
public:
    static void set(QMainWindow *window) { holder() = window; }
    static QMainWindow *get() { return holder().data(); }

private:
    static QPointer<QMainWindow> &holder()
    {
        static QPointer<QMainWindow> window;
        return window;
    }
};
