#include "services/tickets/ticket_date_reader.h"

#include <QRegularExpression>
#include <QTimeZone>

std::optional<QDateTime> TicketDateReader::read(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(\d{4})-(\d\d)-(\d\d)(?:[T ](\d\d)(?::(\d\d)(?::(\d\d)(?:[.,](\d{1,9}))?)?)?)"
        R"(\s?(Z|z|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    int msec = 0;
    if (match.hasCaptured(7))
        msec = match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.captured(6).toInt(), msec);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, QTimeZone::utc());
    const QString digits = QString(zone).remove(QLatin1Char(':'));
    const int sign = digits.startsWith(QLatin1Char('-')) ? -1 : 1;
    const int hours = digits.mid(1, 2).toInt();
    const int minutes = digits.size() > 3 ? digits.mid(3, 2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return QDateTime(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
}
