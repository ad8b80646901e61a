#pragma once

#include "services/platform/window_manager.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class QMainWindow;

// The window manager over the host's main window (HostWindow::get()), read at each call so
// the facility can be registered before the window is handed to the app library.
class LinuxWindowManager : public QObject, public WindowManager
{
    Q_OBJECT
public:
    explicit LinuxWindowManager(QObject *parent = nullptr);

    // X11 and Wayland offer no way for a window to refuse capture; says so once.
    bool excludeFromCapture(QWidget *window) override;

    void ensureInitialized() override;
    void waitUntilReadyToShow(const Options &options) override;
    void show() override;
    void focus() override;
    void hide() override;
    void restore() override;
    bool isMinimized() const override;
    bool isVisible() const override;
    void setPreventClose(bool prevent) override;
    bool isPreventClose() const override { return m_preventClose; }
    void destroy() override;

    void addListener(Listener *listener) override;
    void removeListener(Listener *listener) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The host's window; throws when there is none.
    QMainWindow *window();
    QMainWindow *currentWindow() const;
    void report(Event event);
    void reportStateChange(Qt::WindowStates before, Qt::WindowStates after);

    bool m_captureReported = false;
    bool m_preventClose = false;
    QColor m_background;
    // Held as a widget: it still sends events while it is being destroyed, when it is no longer
    // a QMainWindow and reading the pointer as one would be undefined.
    QPointer<QWidget> m_window;
    QList<Listener *> m_listeners;
};
