#pragma once

#include <QDateTime>
#include <QString>

class AppLocalizations;

// How long ago a comment was written or a ticket changed, in whole units truncated: "Gerade
// eben" under a minute (also for a time in the future), then minutes, hours and days, and from
// seven days on the date as written ("15.03.2025").
class TicketRelativeTime
{
public:
    static QString text(const QDateTime &time, const QDateTime &now, const AppLocalizations *texts);
    // "dd.MM.yyyy" from the value's own fields, without converting its zone.
    static QString date(const QDateTime &time);
    // "dd.MM.yyyy HH:mm" from the value's own fields.
    static QString dateAndTime(const QDateTime &time);
};
