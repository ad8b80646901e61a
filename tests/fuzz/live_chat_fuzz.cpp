// The member's live chat: the history's entries as the list and the dialog read them, and the
// support status for the header.
#include "fuzz_input.h"

#include "services/chat/support_status.h"
#include "services/net/api_result.h"
#include "widgets/chat/chat_entries.h"

#include <QDateTime>

namespace {

void readEntry(const ChatEntries::Map &entry, const QDateTime &now)
{
    ChatEntries::id(entry);
    ChatEntries::hasId(entry, 7);
    ChatEntries::isOwn(entry);
    ChatEntries::isShown(entry);
    ChatEntries::senderLabel(entry);
    ChatEntries::tick(entry);
    ChatEntries::expiryProgress(entry, now);
    ChatEntries::expiresAfter(entry, now);
    ChatEntries::formatTime(ChatEntries::text(entry, "created_at"), now.date());
    if (const auto message = ChatEntries::text(entry, "message"))
        ChatEntries::links(*message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    SupportStatus::read(*answer);
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime);
    readEntry(*answer, now);
    if (const ChatEntries::Map *messages = ApiResult::list(*answer, "messages")) {
        for (const ChatEntries::Map &entry : *messages)
            readEntry(entry, now);
    }
    return 0;
}
