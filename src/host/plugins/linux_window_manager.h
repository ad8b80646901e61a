#pragma once

#include "services/platform/window_manager.h"

class LinuxWindowManager : public WindowManager
{
public:
    // X11 and Wayland offer no way for a window to refuse capture; says so once.
    bool excludeFromCapture(QWidget *window) override;

private:
    bool m_reported = false;
};
