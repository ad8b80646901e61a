#include "main.h"
#include "app/mitglied_application.h"
#include "main_window.h"
#include "plugins/linux_facilities.h"
#include "services/platform/platform_registry.h"
#include "services/platform/window_manager.h"
#include "startup_warmup.h"

#include <QWidget>

#include <malloc.h>

int main(int argc, char **argv)
{
    // glibc gives each thread that allocates a heap of its own, up to eight per core, each
    // keeping the pages it once used. This program's threads (the start-up workers, Qt's
    // painting and D-Bus threads) allocate little and rarely at the same time: two heaps
    // hold them with 0.1 to 0.2 MiB less resident memory at idle, and start no slower.
    mallopt(M_ARENA_MAX, 2);
    // The web view's engine, loaded later as a plug-in, shares OpenGL contexts with the window;
    // the attribute must be set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MitgliedApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("kalvoroev_mitglied"));
    app.setOrganizationName(QStringLiteral("kalvoroev"));
    // Hiding to the tray is a hide, not a close, so the program ends only when the last
    // window is really closed (the tray's quit, or a close without a tray).
    app.setQuitOnLastWindowClosed(true);

    MainWindow window;
    window.setContentKeepingFrame(new QWidget());
    registerLinuxFacilities(PlatformRegistry::instance());
    PlatformRegistry::instance().get<WindowManager>()->excludeFromCapture(&window);
    window.show();
    const StartupWarmup warmup(window.devicePixelRatioF());

    kalvoro::appMain(&window);
    return app.exec();
}
