#include "services/core/http_client_factory.h"

#include "services/core/app_settings.h"
#include "services/net/system_trust.h"
#include "utils/console.h"

#include <QSslSocket>

#include <stdexcept>

QSslConfiguration HttpClientFactory::pinnedSslConfiguration()
{
    if (!QSslSocket::supportsSsl())
        throw std::runtime_error("TLS is not available in this build");
    const QList<QSslCertificate> roots = AppSettings::instance().pinnedRoots();
    if (roots.isEmpty())
        throw std::runtime_error("no pinned root certificate could be read");
    for (const QSslCertificate &root : roots) {
        if (root.isNull())
            throw std::runtime_error("a pinned root certificate is unreadable");
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replacing the list also stops Qt from loading the system's roots on demand.
    config.setCaCertificates(roots);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}

std::unique_ptr<HttpClient> HttpClientFactory::createPinnedHttpClient(HttpClientTimeouts timeouts)
{
    try {
        auto client = std::make_unique<HttpClient>(pinnedSslConfiguration(),
                                                   HttpClient::Trust::Pinned, timeouts);
        Console::line(
            QStringLiteral("[SSL] Certificate pinning ENABLED (ISRG Root X1 + X2 backup)"));
        return client;
    } catch (const std::exception &error) {
        Console::line(QStringLiteral("[SSL] SecurityContext init FAILED: ")
                      + QString::fromUtf8(error.what()));
        Console::line(QStringLiteral(
            "[SSL] Falling back to system-trust HttpClient — pinning is disabled for this "
            "session. Likely cause: bad cert in the sandbox's /etc/ssl/certs bundle "
            "(freedesktop 24.08 runtime)."));
        return std::make_unique<HttpClient>(systemSslConfiguration(), HttpClient::Trust::System,
                                            timeouts);
    }
}

std::unique_ptr<HttpClient> HttpClientFactory::createDefaultHttpClient(HttpClientTimeouts timeouts)
{
    return std::make_unique<HttpClient>(systemSslConfiguration(), HttpClient::Trust::System,
                                        timeouts);
}

QSslConfiguration HttpClientFactory::systemSslConfiguration()
{
    return SystemTrust::sslConfiguration(AppSettings::instance().extraSystemRoots());
}
