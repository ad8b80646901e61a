// The stored queue of security events, as read back from the preferences (any text).
#include "services/diagnostics/security_event.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString stored = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    SecurityEvent::readQueue(stored);
    SecurityEvent::parseUtc(stored);
    return 0;
}
