// Runs the app's real start-up sequence (the real Linux facilities, the seven timed steps, the
// root) and watches the GUI thread while it does: a timer that should fire every 5 ms records
// the longest time it could not. Prints
//   probe: root after <ms>
//   probe: longest stall <ms> after <the start-up log lines from just before it to its end>
// and exits 0; a start-up that does not end within 60 s exits 3.
#include "app/mitglied_app.h"
#include "app/mitglied_application.h"
#include "main.h"
#include "plugins/linux_facilities.h"
#include "services/diagnostics/startup_diagnostics.h"
#include "services/platform/platform_registry.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>

using namespace std::chrono_literals;

int main(int argc, char **argv)
{
    MitgliedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QMainWindow window;
    window.resize(1280, 800);
    registerLinuxFacilities(PlatformRegistry::instance());
    window.show();

    QElapsedTimer clock;
    clock.start();
    qint64 lastTick = 0;
    qsizetype linesAtLastTick = 0;
    qint64 longest = 0;
    QString longestDuring;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const QStringList log = StartupDiagnostics::entries();
        if (now - lastTick > longest) {
            longest = now - lastTick;
            // What was under way: the last line before the stall and all written during it.
            longestDuring = log.mid(std::max<qsizetype>(0, linesAtLastTick - 1)).join(u" | ");
        }
        lastTick = now;
        linesAtLastTick = log.size();
    });
    ticker.start(5);

    QTimer::singleShot(60s, [] {
        std::puts("probe: the start-up did not end");
        std::fflush(stdout);
        QCoreApplication::exit(3);
    });
    // The report would leave 3 s after the root; the probe is gone long before.
    QCoro::connect(kalvoro::runStartup(&window, kalvoro::defaultStartupSteps(), 1h), &app,
                   [&](MitgliedApp *) {
                       std::printf("probe: root after %lld\n", clock.elapsed());
                       std::fflush(stdout);
                       // A little longer, for work the root's first paint brings.
                       QTimer::singleShot(300, [&] {
                           std::printf("probe: longest stall %lld after %s\n", longest,
                                       longestDuring.toUtf8().constData());
                           std::fflush(stdout);
                           QCoreApplication::exit(0);
                       });
                   });
    return app.exec();
}
