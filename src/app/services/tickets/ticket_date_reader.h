#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Stand-in for the app's shared ISO-8601 reader until it lands in utils/.
//
// "2025-03-07", "2025-03-07T23:30", "2025-03-07 23:30:00.123", with "Z" or an offset
// ("+01:00", "+0100", "+01"). The value keeps what was written: without a zone it is local
// time, with "Z" UTC, with an offset that offset; its date() and time() are the fields as
// written. Nothing for anything else.
class TicketDateReader
{
public:
    static std::optional<QDateTime> read(const QString &text);
};
