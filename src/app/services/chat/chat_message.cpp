#include "services/chat/chat_message.h"

#include "services/chat/chat_frame_fields.h"
#include "utils/clock.h"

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

// Reads `count` digits at `pos` and moves past them; -1 when they are not all digits.
int chatMessageDigits(QStringView text, qsizetype &pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + (c.unicode() - '0');
    }
    pos += count;
    return value;
}

bool chatMessageTake(QStringView text, qsizetype &pos, QLatin1Char expected)
{
    if (pos >= text.size() || text[pos] != expected)
        return false;
    ++pos;
    return true;
}

} // namespace

QDateTime ChatMessage::parseCreatedAt(const QString &input)
{
    // Date, "T" or a blank, hours and minutes, maybe seconds and up to nine digits of a
    // fraction, then "Z", an offset ("+01", "+0100", "+01:00") or nothing (local time).
    const QStringView text = QStringView(input).trimmed();
    qsizetype pos = 0;
    const int year = chatMessageDigits(text, pos, 4);
    const bool dateForm = chatMessageTake(text, pos, QLatin1Char('-'));
    const int month = chatMessageDigits(text, pos, 2);
    const bool dateForm2 = chatMessageTake(text, pos, QLatin1Char('-'));
    const int day = chatMessageDigits(text, pos, 2);
    if (year < 0 || month < 0 || day < 0 || !dateForm || !dateForm2 || pos >= text.size()
        || (text[pos] != QLatin1Char('T') && text[pos] != QLatin1Char(' ')))
        return {};
    ++pos;
    const int hour = chatMessageDigits(text, pos, 2);
    const bool timeForm = chatMessageTake(text, pos, QLatin1Char(':'));
    const int minute = chatMessageDigits(text, pos, 2);
    if (hour < 0 || minute < 0 || !timeForm)
        return {};
    int second = 0;
    int millisecond = 0;
    if (chatMessageTake(text, pos, QLatin1Char(':'))) {
        second = chatMessageDigits(text, pos, 2);
        if (second < 0)
            return {};
        if (chatMessageTake(text, pos, QLatin1Char('.'))
            || chatMessageTake(text, pos, QLatin1Char(','))) {
            int digits = 0;
            while (pos < text.size() && text[pos].isDigit() && digits < 9) {
                if (digits < 3)
                    millisecond = millisecond * 10 + text[pos].digitValue();
                ++digits;
                ++pos;
            }
            if (digits == 0)
                return {};
            for (int i = digits; i < 3; ++i)
                millisecond *= 10;
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return {};

    if (pos == text.size()) {
        const QTimeZone &local = chatMessageLocalZone();
        return local.isValid() ? QDateTime(date, time, local)
                               : QDateTime(date, time, Qt::LocalTime);
    }
    if (chatMessageTake(text, pos, QLatin1Char('Z')))
        return pos == text.size() ? QDateTime(date, time, Qt::UTC) : QDateTime();
    const QChar sign = text[pos++];
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return {};
    const int offsetHours = chatMessageDigits(text, pos, 2);
    int offsetMinutes = 0;
    if (pos < text.size()) {
        chatMessageTake(text, pos, QLatin1Char(':'));
        offsetMinutes = chatMessageDigits(text, pos, 2);
    }
    if (offsetHours < 0 || offsetHours > 14 || offsetMinutes < 0 || offsetMinutes > 59
        || pos != text.size())
        return {};
    const int offset =
        (offsetHours * 3600 + offsetMinutes * 60) * (sign == QLatin1Char('-') ? -1 : 1);
    return QDateTime(date, time, QTimeZone(offset));
}
