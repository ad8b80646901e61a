#pragma once

#include <QtGlobal>

// Ports on 127.0.0.1 that nothing listens on right now.
namespace FreePort {
// Free for both UDP and TCP (a relay server listens on both).
quint16 udpAndTcp();
} // namespace FreePort
