#include "widgets/appointments/termin_format.h"

#include "l10n/app_localizations.h"
#include "services/appointments/termin.h"

#include <QLocale>

#include <array>

namespace {

QString terminTwoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

QString TerminFormat::time(const QDateTime &moment)
{
    const QTime clock = moment.time();
    return terminTwoDigits(clock.hour()) + QLatin1Char(':') + terminTwoDigits(clock.minute());
}

QString TerminFormat::timeRange(const Termin &termin)
{
    return time(termin.terminDate) + QStringLiteral(" - ") + time(termin.terminEndTime());
}

QString TerminFormat::longDate(const QDate &date, const AppLocalizations *l10n)
{
    // The month's name as it stands in a date (some languages decline it there); the digits
    // are written here, since the locale would give Arabic-Indic ones.
    const QLocale locale(l10n ? l10n->localeName() : QStringLiteral("de"));
    return terminTwoDigits(date.day()) + QStringLiteral(". ")
           + locale.monthName(date.month(), QLocale::LongFormat) + QLatin1Char(' ')
           + QString::number(date.year());
}

QString TerminFormat::shortMonth(int month, const AppLocalizations *l10n)
{
    using Getter = QString (AppLocalizations::*)() const;
    static constexpr std::array<Getter, 12> months{
        &AppLocalizations::monthJan, &AppLocalizations::monthFeb, &AppLocalizations::monthMar,
        &AppLocalizations::monthApr, &AppLocalizations::monthMay, &AppLocalizations::monthJun,
        &AppLocalizations::monthJul, &AppLocalizations::monthAug, &AppLocalizations::monthSep,
        &AppLocalizations::monthOct, &AppLocalizations::monthNov, &AppLocalizations::monthDec,
    };
    if (!l10n || month < 1 || month > 12)
        return QString();
    return (l10n->*months[std::size_t(month - 1)])();
}
