#include "services/chat/live_chat_stamp.h"

#include "utils/clock.h"

LiveChatStamp LiveChatStamp::of(const QString &text)
{
    return LiveChatStamp{text, IsoDateTime::read(text)};
}

LiveChatStamp LiveChatStamp::localNow()
{
    return of(Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
}
