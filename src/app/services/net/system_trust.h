#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

// TLS settings of the clients that use the system's certificate trust rather than the pinned
// roots: the system's roots plus the extra roots the caller hands in (in development, those of
// KALVORO_SYSTEM_CA; see HttpClientFactory).
namespace SystemTrust {
QSslConfiguration sslConfiguration(const QList<QSslCertificate> &extraRoots);
}
