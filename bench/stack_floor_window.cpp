// A reference for the start-up benchmark: the bare window plus the least that this app's stack
// has to do before its first page can appear — the TLS backend with the pinned roots parsed
// (KALVORO_PINNED_CA), one Secret Service read, and one line of text in the app's font. The
// library loading and parsing run on worker threads beside the GUI thread, as the app does.
// Prints "FIRST_PAINT <ms since process start>" when the line is first painted.
#include "first_paint_report.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <qt6keychain/keychain.h>

#include <dlfcn.h>
#include <thread>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 800);
    window.show();

    std::thread tls([] {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setCaCertificates(
            QSslCertificate::fromPath(qEnvironmentVariable("KALVORO_PINNED_CA")));
    });
    std::thread secret([] { dlopen("libsecret-1.so.0", RTLD_LAZY); });
    std::thread fonts([] { QFontDatabase::hasFamily(QStringLiteral("Roboto")); });

    auto *read = new QKeychain::ReadPasswordJob(QStringLiteral("kalvoroev_bench"));
    read->setKey(QStringLiteral("floor"));
    read->setInsecureFallback(false);
    bool readDone = false;
    QObject::connect(read, &QKeychain::Job::finished, [&readDone] { readDone = true; });
    read->start();
    while (!readDone)
        app.processEvents(QEventLoop::WaitForMoreEvents);
    tls.join();
    secret.join();
    fonts.join();

    auto *line = new ReportsFirstPaint<QLabel>(QStringLiteral("Deutsch"), &window);
    line->setFont(QFont(QStringLiteral("Roboto"), 14));
    line->move(40, 40);
    line->show();
    return app.exec();
}
