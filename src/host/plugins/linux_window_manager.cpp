#include "plugins/linux_window_manager.h"

#include <cstdio>

bool LinuxWindowManager::excludeFromCapture(QWidget *)
{
    if (!m_reported) {
        m_reported = true;
        std::fputs("[WindowManager] excluding the window from screen capture is not supported "
                   "on Linux; its content can be captured\n",
                   stdout);
        std::fflush(stdout);
    }
    return false;
}
