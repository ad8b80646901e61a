#include "utils/iso_date_time.h"

namespace {

// Walks the text once; every step either consumes what it expects or fails.
class IsoCursor
{
public:
    explicit IsoCursor(QStringView text)
        : m_text(text)
    {}

    bool atEnd() const { return m_at >= m_text.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_text.at(m_at); }
    void skip() { ++m_at; }

    // Exactly `count` ASCII digits.
    std::optional<int> number(int count)
    {
        if (m_at + count > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char16_t c = m_text.at(m_at + i).unicode();
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c - u'0');
        }
        m_at += count;
        return value;
    }

    // The fraction's digits (at least one); gives its milliseconds, the rest cut off.
    std::optional<int> fractionMilliseconds()
    {
        int digits = 0;
        int milliseconds = 0;
        while (!atEnd() && peek().unicode() >= u'0' && peek().unicode() <= u'9') {
            if (digits < 3)
                milliseconds = milliseconds * 10 + (peek().unicode() - u'0');
            ++digits;
            skip();
        }
        if (digits == 0)
            return std::nullopt;
        for (int i = digits; i < 3; ++i)
            milliseconds *= 10;
        return milliseconds;
    }

    bool take(char16_t c)
    {
        if (peek().unicode() != c)
            return false;
        skip();
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

std::optional<int> isoTwoDigits(IsoCursor &cursor, int maximum)
{
    const std::optional<int> value = cursor.number(2);
    if (!value || *value > maximum)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<IsoDateTime> IsoDateTime::read(QStringView text)
{
    IsoCursor cursor(text.trimmed());
    const std::optional<int> year = cursor.number(4);
    if (!year || !cursor.take(u'-'))
        return std::nullopt;
    const std::optional<int> month = cursor.number(2);
    if (!month || !cursor.take(u'-'))
        return std::nullopt;
    const std::optional<int> day = cursor.number(2);
    if (!day)
        return std::nullopt;
    IsoDateTime stamp;
    stamp.m_date = QDate(*year, *month, *day);
    if (!stamp.m_date.isValid())
        return std::nullopt;
    if (cursor.atEnd())
        return stamp;

    if (!cursor.take(u'T') && !cursor.take(u't') && !cursor.take(u' '))
        return std::nullopt;
    const std::optional<int> hour = isoTwoDigits(cursor, 23);
    if (!hour)
        return std::nullopt;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    if (cursor.take(u':')) {
        const std::optional<int> minutes = isoTwoDigits(cursor, 59);
        if (!minutes)
            return std::nullopt;
        minute = *minutes;
        if (cursor.take(u':')) {
            const std::optional<int> seconds = isoTwoDigits(cursor, 59);
            if (!seconds)
                return std::nullopt;
            second = *seconds;
            if (cursor.take(u'.') || cursor.take(u',')) {
                const std::optional<int> fraction = cursor.fractionMilliseconds();
                if (!fraction)
                    return std::nullopt;
                millisecond = *fraction;
            }
        }
    }
    stamp.m_time = QTime(*hour, minute, second, millisecond);
    stamp.m_hasTime = true;

    if (cursor.take(u'Z') || cursor.take(u'z')) {
        stamp.m_offset = 0;
    } else if (cursor.peek() == u'+' || cursor.peek() == u'-') {
        const int sign = cursor.peek() == u'-' ? -1 : 1;
        cursor.skip();
        const std::optional<int> hours = isoTwoDigits(cursor, 23);
        if (!hours)
            return std::nullopt;
        int minutes = 0;
        if (!cursor.atEnd()) {
            cursor.take(u':');
            const std::optional<int> offsetMinutes = isoTwoDigits(cursor, 59);
            if (!offsetMinutes)
                return std::nullopt;
            minutes = *offsetMinutes;
        }
        stamp.m_offset = sign * (*hours * 3600 + minutes * 60);
    }
    if (!cursor.atEnd())
        return std::nullopt;
    return stamp;
}

QDateTime IsoDateTime::shown(Shown how) const
{
    const QDateTime written(m_date, m_time, Qt::UTC);
    if (!m_offset || how == Shown::AsWritten)
        return written;
    const QDateTime utc = written.addSecs(-*m_offset);
    if (how == Shown::Utc)
        return utc;
    const QDateTime local = utc.toLocalTime();
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

QString IsoDateTime::format(QStringView pattern, Shown how) const
{
    return shown(how).toString(pattern);
}

QString IsoDateTime::formatText(const QString &text, QStringView pattern, Shown how)
{
    if (text.isEmpty())
        return text;
    const std::optional<IsoDateTime> stamp = read(text);
    return stamp ? stamp->format(pattern, how) : text;
}
