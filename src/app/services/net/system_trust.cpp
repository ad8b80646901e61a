#include "services/net/system_trust.h"

#include "services/core/app_settings.h"

namespace SystemTrust {

QSslConfiguration sslConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const QList<QSslCertificate> extra = AppSettings::instance().extraSystemRoots();
    if (!extra.isEmpty())
        config.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    return config;
}

} // namespace SystemTrust
