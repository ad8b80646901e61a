#pragma once

class QWidget;

// Window-level services of the desktop the app runs on.
class WindowManager
{
public:
    static constexpr const char *kindName = "window manager";
    virtual ~WindowManager() = default;

    // Keeps the window's content out of screenshots and screen recordings.
    // Returns false where the platform cannot do it.
    virtual bool excludeFromCapture(QWidget *window) = 0;
};
