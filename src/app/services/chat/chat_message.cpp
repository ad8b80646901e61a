#include "services/chat/chat_message.h"

#include "services/chat/chat_frame_fields.h"
#include "utils/clock.h"

#include <QRegularExpression>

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

QDateTime ChatMessage::parseCreatedAt(const QString &text)
{
    // Date, "T" or a blank, time, up to microseconds, then "Z", an offset or nothing (local).
    static const QRegularExpression form(
        QStringLiteral(R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d{1,9}))?)"
                       R"((Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return {};
    QString iso = match.captured(1) + QLatin1Char('T') + match.captured(2);
    if (match.capturedLength(3) > 0)
        iso += QLatin1Char('.') + (match.captured(3) + QStringLiteral("00")).left(3);
    QString zone = match.captured(4);
    if (zone.size() == 3) // "+01" means "+01:00"
        zone += QStringLiteral(":00");
    else if (zone.size() == 5) // "+0100"
        zone.insert(3, QLatin1Char(':'));
    return QDateTime::fromString(iso + zone, Qt::ISODateWithMs);
}
