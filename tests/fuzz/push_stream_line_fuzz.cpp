// One line of the member's push stream, as the stream hands it over (any bytes).
#include "services/session/push_stream_line.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    PushStreamLine::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
