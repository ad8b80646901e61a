#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class QWidget;

// Window-level services of the desktop the app runs on. The operations act on the host's main
// window; they are immediate on the desktops we support, so none of them needs awaiting.
class WindowManager
{
public:
    static constexpr const char *kindName = "window manager";

    // What the window manager reports about the main window.
    enum class Event {
        Close, // the user asked to close the window while prevent-close is on
        Focus,
        Blur,
        Maximize,
        Unmaximize,
        Minimize,
        Restore,
        EnterFullScreen,
        LeaveFullScreen,
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onWindowEvent(Event event) = 0;
    };

    // Applied in the order of the fields.
    struct Options
    {
        bool normalTitleBar = true;     // title bar with the window buttons visible
        bool leaveSpecialStates = true; // leave full screen, unmaximize, restore
        QSize size;
        bool center = true;
        QSize minimumSize;
        QColor backgroundColor;
        bool skipTaskbar = false;
        QString title;
    };

    virtual ~WindowManager() = default;

    // Keeps the window's content out of screenshots and screen recordings.
    // Returns false where the platform cannot do it.
    virtual bool excludeFromCapture(QWidget *window) = 0;

    // Makes sure there is a window to manage; throws when there is none.
    virtual void ensureInitialized() = 0;
    // Waits until the window can be shown, then applies the options.
    virtual void waitUntilReadyToShow(const Options &options) = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void hide() = 0;
    // Un-minimizes the window.
    virtual void restore() = 0;
    virtual bool isMinimized() const = 0;
    virtual bool isVisible() const = 0;
    // With prevent-close on, the close button reports Event::Close instead of closing.
    virtual void setPreventClose(bool prevent) = 0;
    virtual bool isPreventClose() const = 0;
    // Closes the window for good; the host ends the process once its window is gone.
    virtual void destroy() = 0;

    // Listeners are called from the event loop, never inside the window's own event handling.
    virtual void addListener(Listener *listener) = 0;
    virtual void removeListener(Listener *listener) = 0;
};
