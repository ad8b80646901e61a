#pragma once

#include <QSslConfiguration>

// TLS settings of the clients that use the system's certificate trust rather than the pinned
// roots: the system's roots plus, in development, the roots of KALVORO_SYSTEM_CA.
namespace SystemTrust {
QSslConfiguration sslConfiguration();
}
