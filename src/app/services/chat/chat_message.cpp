#include "services/chat/chat_message.h"

#include "services/chat/chat_frame_fields.h"
#include "utils/clock.h"
#include "utils/iso_date_time.h"

#include <QTimeZone>

namespace Fields = ChatFrameFields;

bool ChatMessage::isOwnFrame(const nlohmann::ordered_json &frame, const QString &ownNumber)
{
    if (ownNumber.isEmpty())
        return false;
    return Fields::anyAsText(frame, "sender_mitgliedernummer").value_or(QString()) == ownNumber
           || Fields::anyAsText(frame, "sender_id").value_or(QString()) == ownNumber;
}

ChatMessage ChatMessage::fromJson(const nlohmann::ordered_json &frame, const QString &ownNumber)
{
    ChatMessage record;
    record.isOwn = isOwnFrame(frame, ownNumber);
    record.id = Fields::integer(frame, "message_id");
    record.conversationId = Fields::integer(frame, "conversation_id");
    record.senderId = Fields::integer(frame, "sender_id");
    record.senderName = Fields::text(frame, "sender_name");
    record.senderRole = Fields::text(frame, "sender_role");
    record.isAdmin = Fields::flag(frame, "is_admin");
    record.message = Fields::text(frame, "message");
    // The member's own message shows what the member wrote, never a translation of it.
    if (!record.isOwn) {
        const QString translated =
            Fields::anyAsText(frame, "translated_message").value_or(QString());
        if (!translated.isEmpty())
            record.message = translated;
    }
    const std::optional<QString> createdAt = Fields::optionalText(frame, "created_at");
    record.createdAt = createdAt ? parseCreatedAt(*createdAt) : QDateTime();
    if (!record.createdAt.isValid())
        record.createdAt = Clock::now();
    return record;
}

namespace {

// The local zone, looked up once: a date-time in Qt's LocalTime asks the C library, which
// checks the zone file on disk at every conversion, and a busy chat reads many dates.
const QTimeZone &chatMessageLocalZone()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

} // namespace

QDateTime ChatMessage::parseCreatedAt(const QString &input)
{
    const std::optional<IsoDateTime> stamp = IsoDateTime::read(input);
    // A message is stamped to the second; a date alone says too little to place it.
    if (!stamp || !stamp->hasTime())
        return {};
    if (stamp->hasZone()) {
        const int offset = stamp->offsetSeconds();
        return offset == 0 ? QDateTime(stamp->date(), stamp->time(), Qt::UTC)
                           : QDateTime(stamp->date(), stamp->time(), QTimeZone(offset));
    }
    const QTimeZone &local = chatMessageLocalZone();
    return local.isValid() ? QDateTime(stamp->date(), stamp->time(), local)
                           : QDateTime(stamp->date(), stamp->time(), Qt::LocalTime);
}
