// A stand-in for the host program in the desktop-session tests: the real Linux facilities and
// the real platform service on a real X display, driven through a fixed scenario. It prints
// what it sees; the test reads those lines and the exit code. The scenario ends the way a user
// would end the program (the tray's quit entry, or closing without a tray); a watchdog turns a
// program that does not end into exit code 3. The scenario "screens" only prints the screens the
// screen information reads.
#include "app/mitglied_application.h"
#include "plugins/linux_facilities.h"
#include "plugins/linux_system_tray.h"
#include "services/platform/app_lifecycle.h"
#include "services/platform/host_window.h"
#include "services/platform/platform_registry.h"
#include "services/platform/screen_information.h"
#include "services/session/desktop_platform_service.h"
#include "services/session/platform_factory.h"

#include <QAction>
#include <QCoroTimer>
#include <QMainWindow>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace std::chrono_literals;

namespace {

void probeSay(const char *format, int value)
{
    std::printf("probe: ");
    std::printf(format, value);
    std::printf("\n");
    std::fflush(stdout);
}

void probeReportWindow(const char *when, QMainWindow &window)
{
    std::printf("probe: %s visible=%d minimized=%d paused=%d\n", when, window.isVisible() ? 1 : 0,
                window.isMinimized() ? 1 : 0, AppLifecycle::instance().isPaused() ? 1 : 0);
    std::fflush(stdout);
}

// What the window manager delivers when the user clicks the window's close button.
void probeCloseButton(QMainWindow &window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window.windowHandle());
}

QAction *probeMenuEntry(const QString &label)
{
    auto tray =
        std::dynamic_pointer_cast<LinuxSystemTray>(PlatformRegistry::instance().get<SystemTray>());
    if (!tray || !tray->menu())
        return nullptr;
    for (QAction *action : tray->menu()->actions()) {
        if (action->text() == label)
            return action;
    }
    return nullptr;
}

QCoro::Task<> probeScenario(QMainWindow &window, bool expectTray)
{
    if (expectTray) {
        // trayer may still be taking the tray selection when we start.
        for (int i = 0; i < 200 && !QSystemTrayIcon::isSystemTrayAvailable(); ++i)
            co_await QCoro::sleepFor(50ms);
    }
    try {
        co_await PlatformFactory::instance().initialize();
    } catch (...) {
        std::puts("probe: initialize failed");
    }
    auto &service = static_cast<DesktopPlatformService &>(PlatformFactory::instance());
    probeSay("tray ready=%d", service.isTrayReady() ? 1 : 0);
    std::printf("probe: window %dx%d minimum %dx%d title=%s\n", window.width(), window.height(),
                window.minimumWidth(), window.minimumHeight(),
                window.windowTitle().toUtf8().constData());
    co_await QCoro::sleepFor(300ms);

    std::puts("probe: close button");
    std::fflush(stdout);
    probeCloseButton(window);
    if (!expectTray) {
        // The close should end the program. Nothing of the scenario may still wait then: the
        // frame of a coroutine that is never resumed is never freed. A timer of the window's
        // reports a program that lives on.
        auto *late = new QTimer(&window);
        late->setSingleShot(true);
        QObject::connect(late, &QTimer::timeout, late,
                         [shown = &window] { probeReportWindow("after close", *shown); });
        late->start(500ms);
        co_return;
    }
    co_await QCoro::sleepFor(500ms);
    probeReportWindow("after close", window);

    QAction *open = probeMenuEntry(QStringLiteral("Öffnen"));
    QAction *quit = probeMenuEntry(QStringLiteral("Beenden"));
    if (!open || !quit) {
        std::puts("probe: tray menu incomplete");
        QCoreApplication::exit(4);
        co_return;
    }
    open->trigger();
    co_await QCoro::sleepFor(300ms);
    probeReportWindow("after open", window);

    window.showMinimized();
    co_await QCoro::sleepFor(200ms);
    probeReportWindow("after minimize", window);
    open->trigger();
    co_await QCoro::sleepFor(300ms);
    probeReportWindow("after minimize and open", window);

    probeCloseButton(window);
    co_await QCoro::sleepFor(300ms);
    auto tray =
        std::dynamic_pointer_cast<LinuxSystemTray>(PlatformRegistry::instance().get<SystemTray>());
    Q_EMIT tray->trayIcon()->activated(QSystemTrayIcon::Trigger);
    co_await QCoro::sleepFor(300ms);
    probeReportWindow("after close and click", window);

    probeCloseButton(window);
    co_await QCoro::sleepFor(300ms);
    std::puts("probe: quit entry");
    std::fflush(stdout);
    quit->trigger();
}

} // namespace

int main(int argc, char **argv)
{
    const bool expectTray = argc > 1 && std::strcmp(argv[1], "tray") == 0;
    MitgliedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(true);

    registerLinuxFacilities(PlatformRegistry::instance());
    if (argc > 1 && std::strcmp(argv[1], "screens") == 0) {
        // What the screen information reads of the display.
        for (const auto &screen : PlatformRegistry::instance().get<ScreenInformation>()->screens())
            std::printf("probe: screen %dx%d ratio=%g refresh=%g\n", screen.size.width(),
                        screen.size.height(), screen.devicePixelRatio, screen.refreshRate);
        return 0;
    }

    QMainWindow window;
    window.setCentralWidget(new QWidget());
    HostWindow::set(&window);
    window.show();

    QTimer::singleShot(20s, [] {
        std::puts("probe: watchdog");
        std::fflush(stdout);
        QCoreApplication::exit(3);
    });
    QTimer::singleShot(0, [&] { auto scenario = probeScenario(window, expectTray); });
    const int status = app.exec();
    probeSay("event loop ended with %d", status);
    return status;
}
