#include "services/net/system_trust.h"

#include "services/core/app_settings.h"

namespace SystemTrust {

QSslConfiguration sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> extra = AppSettings::instance().extraSystemRoots();
    if (!extra.isEmpty()) {
        // Reading the system's roots parses every file of the certificate folder (a large part
        // of a second); a client made per upload must not pay that each time. The folder does
        // not change while the program runs.
        static const QList<QSslCertificate> systemRoots = QSslConfiguration::systemCaCertificates();
        config.setCaCertificates(systemRoots + extra);
    }
    return config;
}

} // namespace SystemTrust
