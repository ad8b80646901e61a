#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class AppLocalizations;
class Termin;

// How the appointments page writes dates and times: the 24-hour clock, month names of the
// interface language, and always ASCII digits (also in Arabic).
class TerminFormat
{
public:
    // "HH:mm".
    static QString time(const QDateTime &moment);
    // Start and end, "HH:mm - HH:mm".
    static QString timeRange(const Termin &termin);
    // "dd. MMMM yyyy" with the month's name in the catalogue's language ("15. März 2025").
    static QString longDate(const QDate &date, const AppLocalizations *l10n);
    // The month's short name from the catalogue ("Mär").
    static QString shortMonth(int month, const AppLocalizations *l10n);
};
