#include "plugins/linux_screen_information.h"

#include <QGuiApplication>
#include <QScreen>

QList<ScreenInformation::Screen> LinuxScreenInformation::screens() const
{
    QList<Screen> screens;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens()) {
        Screen entry;
        entry.name = screen->name();
        entry.size = screen->size();
        entry.devicePixelRatio = screen->devicePixelRatio();
        entry.refreshRate = screen->refreshRate();
        if (screen == primary)
            screens.prepend(entry);
        else
            screens.append(entry);
    }
    return screens;
}
