#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Reads the ISO-8601 date-times of appointment answers ("2025-03-15T17:30:00Z",
// "2025-03-15 18:30:00", "2025-03-15T18:30:00+01:00", "2025-03-15"). The result keeps the zone
// that was written: UTC for "Z", the offset for an offset, local time without either. Nothing
// for a text that is not such a date.
class TerminDateReader
{
public:
    static std::optional<QDateTime> read(const QString &text);
};
