#include "services/net/system_trust.h"

namespace SystemTrust {

QSslConfiguration sslConfiguration(const QList<QSslCertificate> &extraRoots)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    if (!extraRoots.isEmpty()) {
        // Reading the system's roots parses every file of the certificate folder (a large part
        // of a second); a client made per upload must not pay that each time. The folder does
        // not change while the program runs.
        static const QList<QSslCertificate> systemRoots = QSslConfiguration::systemCaCertificates();
        config.setCaCertificates(systemRoots + extraRoots);
    }
    return config;
}

} // namespace SystemTrust
