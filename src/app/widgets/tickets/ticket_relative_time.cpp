#include "widgets/tickets/ticket_relative_time.h"

#include "l10n/app_localizations.h"

QString TicketRelativeTime::text(const QDateTime &time, const QDateTime &now,
                                 const AppLocalizations *texts)
{
    const qint64 seconds = time.secsTo(now);
    if (!texts)
        return date(time);
    if (seconds < 60)
        return texts->justNow();
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return texts->minutesAgo(int(minutes));
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return texts->hoursAgo(int(hours));
    const qint64 days = hours / 24;
    if (days < 7)
        return texts->daysAgo(int(days));
    return date(time);
}

QString TicketRelativeTime::date(const QDateTime &time)
{
    const QDate day = time.date();
    return QString::asprintf("%02d.%02d.%04d", day.day(), day.month(), day.year());
}

QString TicketRelativeTime::dateAndTime(const QDateTime &time)
{
    const QTime clock = time.time();
    return date(time) + QString::asprintf(" %02d:%02d", clock.hour(), clock.minute());
}
