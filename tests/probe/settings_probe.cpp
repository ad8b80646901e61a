// The settings as a build without development overrides reads them: this program compiles the
// app's settings file on its own, without KALVORO_DEVELOPMENT_OVERRIDES, as a plain CMake build
// of the app does. It prints what the settings hold after reading the environment:
//   api_host <host>
//   release_base <address>
//   pinned_root <common name>        (one line per pinned root)
//   active <names of the overrides in effect, or nothing>
// The settings' own console line (the ignored overrides) comes before them.
#include "services/core/app_settings.h"

#include <QCoreApplication>
#include <QSslCertificate>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const AppSettings &settings = AppSettings::instance();
    std::printf("api_host %s\n", qPrintable(settings.apiHost()));
    std::printf("release_base %s\n", qPrintable(settings.releaseBase()));
    for (const QSslCertificate &root : settings.pinnedRoots()) {
        std::printf("pinned_root %s\n",
                    qPrintable(root.subjectInfo(QSslCertificate::CommonName).join(',')));
    }
    std::printf("active %s\n", qPrintable(settings.activeOverrides().join(',')));
    return 0;
}
