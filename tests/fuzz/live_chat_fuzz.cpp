// The member's live chat: the history's entries and the other answers of the chat's REST
// calls as the client reads them into types, and the rules the list applies to an entry.
#include "fuzz_input.h"

#include "services/chat/live_chat_answers.h"
#include "services/chat/live_chat_entry.h"
#include "services/chat/support_status.h"

#include <QDateTime>

namespace {

void readEntry(const LiveChatEntry &entry, const QDateTime &now)
{
    entry.hasId(7);
    entry.isShown();
    entry.senderLabel();
    entry.tick();
    entry.expiryProgress(now);
    entry.expiresAfter(now);
    entry.timeText(now.date());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto answer = fuzzJson(data, size);
    if (!answer)
        return 0;
    SupportStatus::read(*answer);
    const QDateTime now(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime);
    readEntry(LiveChatEntry::fromHistory(*answer), now);
    for (const LiveChatEntry &entry : LiveChatAnswers::readHistory(*answer).entries)
        readEntry(entry, now);
    LiveChatAnswers::readStart(*answer);
    LiveChatAnswers::readSent(*answer, QStringLiteral("Hallo"), QStringLiteral("Max"));
    LiveChatAnswers::readMarked(*answer);
    if (const auto uploaded = LiveChatAnswers::readUploaded(*answer, QStringLiteral("Max"));
        uploaded.entry)
        readEntry(*uploaded.entry, now);
    LiveChatAnswers::readDownloaded(*answer);
    LiveChatAnswers::readNetwork(*answer);
    return 0;
}
