// Runs every test inside the Qt event loop of a real application object, so coroutines,
// timers and network replies behave as in the program.
#include "mitglied_application.h"

#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    // Tests talk to loopback only: a test that opens a page with an update check but brings no
    // release host of its own gets a refused connection, never the real release host.
    if (qgetenv("KALVORO_RELEASE_BASE").isEmpty())
        qputenv("KALVORO_RELEASE_BASE", "https://127.0.0.1:9/mitglieder");
    ::testing::InitGoogleTest(&argc, argv);
    // As in the host program: the web view's engine, loaded later as a plug-in, needs it.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    MitgliedApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    int result = 0;
    QTimer::singleShot(0, [&] {
        result = RUN_ALL_TESTS();
        QCoreApplication::exit(result);
    });
    app.exec();
    return result;
}
