#include "services/appointments/termin_date_reader.h"

std::optional<QDateTime> TerminDateReader::read(const QString &text)
{
    QString iso = text.trimmed();
    if (iso.size() < 10)
        return std::nullopt;
    // The server writes its own dates with a blank between date and time.
    if (iso.size() > 10 && iso.at(10) == QLatin1Char(' '))
        iso[10] = QLatin1Char('T');
    QDateTime moment = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}
