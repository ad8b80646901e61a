// One text frame of the chat socket (any bytes), for a member's socket and a guest's.
#include "services/chat/chat_frame_decoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView frame(data, qsizetype(size));
    ChatFrameDecoder::decode(frame, QStringLiteral("M10001"));
    ChatFrameDecoder::decode(frame, QString());
    return 0;
}
