#include "plugins/linux_window_manager.h"

#include "services/platform/host_window.h"
#include "utils/console.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWindowStateChangeEvent>

#include <stdexcept>

LinuxWindowManager::LinuxWindowManager(QObject *parent)
    : QObject(parent)
{}

bool LinuxWindowManager::excludeFromCapture(QWidget *)
{
    if (!m_captureReported) {
        m_captureReported = true;
        Console::line("WindowManager",
                      QStringLiteral("excluding the window from screen capture is not supported "
                                     "on Linux; its content can be captured"));
    }
    return false;
}

QMainWindow *LinuxWindowManager::currentWindow() const
{
    return HostWindow::get();
}

QMainWindow *LinuxWindowManager::window()
{
    QMainWindow *current = currentWindow();
    if (!current)
        throw std::runtime_error("the host has no main window");
    if (m_window != current) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = current;
        current->installEventFilter(this);
    }
    return current;
}

void LinuxWindowManager::ensureInitialized()
{
    window();
}

void LinuxWindowManager::waitUntilReadyToShow(const Options &options)
{
    // A QMainWindow can be shown as soon as it exists; the options go on in their order.
    QMainWindow *w = window();
    if (options.normalTitleBar) {
        const Qt::WindowFlags flags = w->windowFlags();
        if (w->windowType() != Qt::Window || flags.testFlag(Qt::FramelessWindowHint)
            || flags.testFlag(Qt::CustomizeWindowHint)) {
            // Changing the flags hides a shown window; it is shown again right after.
            w->setWindowFlags(Qt::Window);
        }
    }
    if (options.leaveSpecialStates) {
        w->setWindowState(w->windowState()
                          & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    }
    if (options.size.isValid())
        w->resize(options.size);
    if (options.center) {
        QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // move() places the frame, so the frame is what gets centred.
            QRect frame = w->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            w->move(frame.topLeft());
        }
    }
    if (options.minimumSize.isValid())
        w->setMinimumSize(options.minimumSize);
    if (options.backgroundColor.isValid()) {
        // Painted on the window's own surface only: a palette would be inherited by every page.
        m_background = options.backgroundColor;
        w->update();
    }
    // A tool window is the one kind that stays out of the task bar.
    if (options.skipTaskbar != (w->windowType() == Qt::Tool))
        w->setWindowFlags(options.skipTaskbar ? Qt::Tool : Qt::Window);
    if (!options.title.isNull())
        w->setWindowTitle(options.title);
}

void LinuxWindowManager::show()
{
    QMainWindow *w = window();
    w->show();
    w->raise();
}

void LinuxWindowManager::focus()
{
    QMainWindow *w = window();
    w->raise();
    w->activateWindow();
}

void LinuxWindowManager::hide()
{
    window()->hide();
}

void LinuxWindowManager::restore()
{
    QMainWindow *w = window();
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
}

bool LinuxWindowManager::isMinimized() const
{
    QMainWindow *w = currentWindow();
    return w && w->isMinimized();
}

bool LinuxWindowManager::isVisible() const
{
    QMainWindow *w = currentWindow();
    return w && w->isVisible();
}

void LinuxWindowManager::setPreventClose(bool prevent)
{
    window();
    m_preventClose = prevent;
}

void LinuxWindowManager::destroy()
{
    QMainWindow *w = currentWindow();
    if (!w)
        return;
    m_preventClose = false;
    w->close();
    // Qt ends the program only when a shown window closes; a window hidden in the tray closes
    // without that, so the host's rule (no window left, no program) is applied here.
    if (!QGuiApplication::quitOnLastWindowClosed())
        return;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other->isVisible() && other->isWindow() && other->testAttribute(Qt::WA_QuitOnClose)
            && other->windowType() != Qt::Popup && other->windowType() != Qt::ToolTip
            && !other->parentWidget())
            return;
    }
    QCoreApplication::quit();
}

void LinuxWindowManager::addListener(Listener *listener)
{
    if (listener && !m_listeners.contains(listener))
        m_listeners.append(listener);
}

void LinuxWindowManager::removeListener(Listener *listener)
{
    m_listeners.removeAll(listener);
}

void LinuxWindowManager::report(Event event)
{
    // Listeners may close or hide the window; doing that inside the window's own event
    // handling would be ignored (a close inside a close), so they hear of it from the loop.
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            const QList<Listener *> listeners = m_listeners;
            for (Listener *listener : listeners) {
                if (m_listeners.contains(listener))
                    listener->onWindowEvent(event);
            }
        },
        Qt::QueuedConnection);
}

void LinuxWindowManager::reportStateChange(Qt::WindowStates before, Qt::WindowStates after)
{
    const auto changed = [&](Qt::WindowState state) {
        return before.testFlag(state) != after.testFlag(state);
    };
    if (changed(Qt::WindowMinimized))
        report(after.testFlag(Qt::WindowMinimized) ? Event::Minimize : Event::Restore);
    if (changed(Qt::WindowMaximized))
        report(after.testFlag(Qt::WindowMaximized) ? Event::Maximize : Event::Unmaximize);
    if (changed(Qt::WindowFullScreen))
        report(after.testFlag(Qt::WindowFullScreen) ? Event::EnterFullScreen
                                                    : Event::LeaveFullScreen);
}

bool LinuxWindowManager::eventFilter(QObject *watched, QEvent *event)
{
    // The event's type first: other events (a child removed) also come from the window's last
    // stage of destruction, when it is not even a widget any more.
    switch (event->type()) {
    case QEvent::Close:
    case QEvent::Paint:
    case QEvent::WindowStateChange:
    case QEvent::ActivationChange:
        break;
    default:
        return QObject::eventFilter(watched, event);
    }
    if (watched != m_window)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Close:
        if (m_preventClose) {
            event->ignore();
            report(Event::Close);
            return true;
        }
        break;
    case QEvent::Paint:
        if (m_background.isValid()) {
            QPainter painter(m_window);
            painter.fillRect(static_cast<QPaintEvent *>(event)->rect(), m_background);
        }
        break;
    case QEvent::WindowStateChange:
        reportStateChange(static_cast<QWindowStateChangeEvent *>(event)->oldState(),
                          m_window->windowState());
        break;
    case QEvent::ActivationChange:
        report(m_window->isActiveWindow() ? Event::Focus : Event::Blur);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
