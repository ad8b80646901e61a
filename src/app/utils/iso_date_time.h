#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

// A date or date-time as the server writes it in ISO-8601, read once for every view of the app:
//
//     yyyy-MM-dd                         a date alone
//     yyyy-MM-ddTHH  (or a blank for T)  with hours, optionally ":mm", ":mm:ss", ":mm:ss.fff…"
//     … Z  /  … +HH  /  … +HH:mm  /  … -HHmm   a zone after the time: UTC or an offset
//
// "T" and "Z" may be lower case; blanks around the whole text are ignored. The reader keeps
// the stamp's own fields and its offset; the caller decides how to show it, as written or
// converted. Nothing is ever read through the device's time zone, so no daylight-saving gap
// or fold can move a written time.
class IsoDateTime
{
public:
    // How a stamp with a zone is shown; a stamp without one is always shown as written.
    enum class Shown {
        AsWritten, // the fields as written, whatever the zone
        Utc,       // converted to UTC
        Local,     // converted to the device's time zone
    };

    // The stamp, or nothing when the text is not one of the forms above (also for a day
    // that does not exist, an hour past 23, an offset past 23:59, or text after the stamp).
    static std::optional<IsoDateTime> read(QStringView text);

    QDate date() const { return m_date; }
    // 00:00 for a date alone.
    QTime time() const { return m_time; }
    bool hasTime() const { return m_hasTime; }
    // "Z" or an offset was written.
    bool hasZone() const { return m_offset.has_value(); }
    // Seconds east of UTC; 0 for "Z" and for a stamp without a zone.
    int offsetSeconds() const { return m_offset.value_or(0); }

    // The date and time to show: the written fields, or those of the converted moment. The
    // result carries no zone of its own (Qt::UTC as a neutral holder): print its date() and
    // time(), or format it.
    QDateTime shown(Shown how) const;
    // shown(how) formatted by a QDateTime pattern ("dd.MM.yyyy HH:mm").
    QString format(QStringView pattern, Shown how) const;

    // The record views' rule in one call: the text read and formatted; an empty text gives an
    // empty one, and a text that cannot be read comes back unchanged.
    static QString formatText(const QString &text, QStringView pattern, Shown how);

private:
    QDate m_date;
    QTime m_time{0, 0};
    bool m_hasTime = false;
    std::optional<int> m_offset;
};
