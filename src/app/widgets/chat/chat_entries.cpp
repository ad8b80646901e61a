/*
 * Turns the loosely typed JSON of a message into optional values and yes/no answers, so a missing
 * or mistyped field reads as absent instead of throwing. The small readers text(), has() and id()
 * carry the type checks, and the questions about visibility, sender, tick and expiry build on
 * them. Expiry maths puts the stamp and the current time on one footing before comparing them,
 * while formatTime() shows a stamp as written.
 */
#include "widgets/chat/chat_entries.h"

#include "services/net/api_result.h"
#include "utils/clock.h"
#include "utils/iso_date_time.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using Map = ChatEntries::Map;

namespace {

std::optional<QDateTime> chatEntryTime(const Map &entry, const char *key)
{
    const auto text = ChatEntries::text(entry, key);
    if (!text)
        return std::nullopt;
    const auto stamp = IsoDateTime::read(*text);
    if (!stamp)
        return std::nullopt;
    // A zoned stamp as the local moment; one without a zone as written (it is local time).
    return stamp->shown(IsoDateTime::Shown::Local);
}

// `now` on the same neutral footing as IsoDateTime::shown.
QDateTime chatNeutralNow(const QDateTime &now)
{
    // Relabels the wall clock as UTC without converting it, so `now` has to be local time. At
    // 14:00 local, a stamp of 14:05 is then five minutes ahead in whatever zone the machine runs.
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

} // namespace

std::optional<qint64> ChatEntries::wholeNumber(const Map &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // Only a whole number is an id; one past 64 bits matches nothing.
        const double number = value.get<double>();
        // 7.0 passes as 7 while 7.5 is refused; NaN is refused too, being unequal to itself.
        if (number != std::trunc(number))
            return std::nullopt;
        return ApiResult::truncated(number);
    }
    // Spaces around the digits are ignored, so " 7 " gives 7. Text such as "7.0", or a number too
    // large for 64 bits, leaves `ok` false and falls through to no value.
    if (value.is_string()) {
        bool ok = false;
        const qint64 number =
            QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

std::optional<qint64> ChatEntries::id(const Map &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto found = entry.find("id");
    if (found == entry.end())
        return std::nullopt;
    return wholeNumber(*found);
}

bool ChatEntries::hasId(const Map &entry, qint64 messageId)
{
    const auto own = id(entry);
    return own && *own == messageId;
}

std::optional<QString> ChatEntries::text(const Map &entry, const char *key)
{
    if (!entry.is_object())
        return std::nullopt;
    const auto found = entry.find(key);
    if (found == entry.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

bool ChatEntries::has(const Map &entry, const char *key)
{
    if (!entry.is_object())
        return false;
    const auto found = entry.find(key);
    return found != entry.end() && !found->is_null();
}

bool ChatEntries::isOwn(const Map &entry)
{
    if (!entry.is_object())
        return false;
    const auto found = entry.find("is_own");
    return found != entry.end() && found->is_boolean() && found->get<bool>();
}

bool ChatEntries::isShown(const Map &entry)
{
    if (has(entry, "deleted_at"))
        return false;
    const auto read = entry.find("is_read");
    const bool isRead = read != entry.end() && read->is_boolean() && read->get<bool>();
    // A read entry is hidden only when its "message" is absent or null; has() counts an empty text
    // as present. An unread entry without a message still gets its bubble.
    return !(isRead && !has(entry, "message"));
}

std::optional<QString> ChatEntries::senderLabel(const Map &entry)
{
    if (isOwn(entry))
        return std::nullopt;
    // A missing or non-text role counts as "mitglied" and so gets no label. Another role without a
    // readable name is labelled "Support".
    const QString role = text(entry, "sender_role").value_or(QStringLiteral("mitglied"));
    if (role == QLatin1String("mitglied"))
        return std::nullopt;
    return text(entry, "sender_name").value_or(QStringLiteral("Support"));
}

ChatEntries::Tick ChatEntries::tick(const Map &entry)
{
    // The flag outranks the status: "is_read" true with status "delivered" still gives Read. An
    // unknown status ends as Sent.
    const auto read = entry.find("is_read");
    if (read != entry.end() && read->is_boolean() && read->get<bool>())
        return Tick::Read;
    const QString status = text(entry, "status").value_or(QStringLiteral("sent"));
    if (status == QLatin1String("read"))
        return Tick::Read;
    if (status == QLatin1String("delivered"))
        return Tick::Delivered;
    return Tick::Sent;
}

std::optional<double> ChatEntries::expiryProgress(const Map &entry, const QDateTime &now)
{
    // An absent status compares unequal to "read", so such an entry has no bar either.
    if (text(entry, "status") != QStringLiteral("read") || !has(entry, "expires_at"))
        return std::nullopt;
    const auto end = chatEntryTime(entry, "expires_at");
    if (!end)
        return std::nullopt;
    // Without a readable "read_at" the bar is taken to span the five minutes before the expiry.
    // With an end of 12:05 and now 12:01, the start is 12:00, 60000 of 300000 ms have passed and
    // the result is 0.2.
    const QDateTime start = chatEntryTime(entry, "read_at").value_or(end->addSecs(-5 * 60));
    const qint64 span = start.msecsTo(*end);
    // Keeps the division below from a zero or negative span, as when the expiry is not after the
    // reading.
    if (span <= 0)
        return std::nullopt;
    const qint64 elapsed = start.msecsTo(chatNeutralNow(now));
    return std::clamp(double(elapsed) / double(span), 0.0, 1.0);
}

bool ChatEntries::expiresAfter(const Map &entry, const QDateTime &now)
{
    if (has(entry, "deleted_at"))
        return false;
    const auto end = chatEntryTime(entry, "expires_at");
    // Strictly later: at the very moment of expiry this is already false. The status plays no
    // part, so an unread entry with an expiry counts too.
    return end && *end > chatNeutralNow(now);
}

QString ChatEntries::formatTime(const std::optional<QString> &text, const QDate &today)
{
    if (!text)
        return {};
    const auto stamp = IsoDateTime::read(*text);
    if (!stamp)
        return {};
    const QDateTime shown = stamp->shown(IsoDateTime::Shown::AsWritten);
    const QString clock = shown.time().toString(QStringLiteral("HH:mm"));
    if (shown.date() == today)
        return clock;
    return QStringLiteral("%1.%2. %3").arg(shown.date().day()).arg(shown.date().month()).arg(clock);
}

QList<ChatEntries::LinkSpan> ChatEntries::links(const QString &text)
{
    // Compiled once and shared by later calls. A link ends before whitespace, quotes, angle
    // brackets or a closing bracket, so one written in brackets leaves the bracket out; a full
    // stop or comma directly after it stays in.
    static const QRegularExpression pattern(QStringLiteral(R"(https?://[^\s<>"'\)\]]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<LinkSpan> spans;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        // Positions count QString's UTF-16 units, so an emoji before the link moves its start by
        // two or more.
        spans.append({int(match.capturedStart()), int(match.capturedLength())});
    }
    return spans;
}

QString ChatEntries::localNow()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}
