#include "services/chat/live_chat_entry.h"

#include "services/chat/chat_message.h"
#include "services/net/api_result.h"
#include "utils/clock.h"

#include <algorithm>
#include <cmath>

using Json = nlohmann::ordered_json;

namespace {

std::optional<QString> liveChatText(const Json &item, const char *key)
{
    const auto found = item.find(key);
    if (found == item.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

// A time key that is there and not null: read when it is text; any other value still counts
// as there (a deletion mark of another type still hides the bubble), with no readable time.
std::optional<LiveChatStamp> liveChatStamp(const Json &item, const char *key)
{
    const auto found = item.find(key);
    if (found == item.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        return LiveChatStamp{};
    return LiveChatStamp::of(QString::fromStdString(found->get<std::string>()));
}

bool liveChatTrue(const Json &item, const char *key)
{
    const auto found = item.find(key);
    return found != item.end() && found->is_boolean() && found->get<bool>();
}

// A stamp as a moment: a zoned stamp as the local moment, one without a zone as written (it is
// local time).
std::optional<QDateTime> liveChatMoment(const std::optional<LiveChatStamp> &stamp)
{
    if (!stamp || !stamp->time)
        return std::nullopt;
    return stamp->time->shown(IsoDateTime::Shown::Local);
}

// `now` on the same neutral footing as IsoDateTime::shown.
QDateTime liveChatNeutralNow(const QDateTime &now)
{
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

} // namespace

std::optional<qint64> LiveChatEntry::wholeNumber(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // Only a whole number is an id; one past 64 bits matches nothing.
        const double number = value.get<double>();
        if (number != std::trunc(number))
            return std::nullopt;
        return ApiResult::truncated(number);
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number =
            QString::fromStdString(value.get<std::string>()).trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

LiveChatEntry LiveChatEntry::fromHistory(const Json &item)
{
    LiveChatEntry entry;
    if (!item.is_object())
        return entry;
    if (const auto id = item.find("id"); id != item.end())
        entry.id = wholeNumber(*id);
    entry.message = liveChatText(item, "message");
    entry.originalMessage = liveChatText(item, "original_message");
    if (const auto sender = item.find("sender_id"); sender != item.end())
        entry.senderId = wholeNumber(*sender);
    entry.senderName = liveChatText(item, "sender_name");
    entry.senderRole = liveChatText(item, "sender_role");
    entry.isOwn = liveChatTrue(item, "is_own");
    if (const auto created = liveChatText(item, "created_at"))
        entry.createdAt = LiveChatStamp::of(*created);
    entry.status = liveChatText(item, "status");
    entry.isRead = liveChatTrue(item, "is_read");
    entry.readAt = liveChatStamp(item, "read_at");
    entry.expiresAt = liveChatStamp(item, "expires_at");
    entry.deletedAt = liveChatStamp(item, "deleted_at");
    if (const auto attachments = item.find("attachments");
        attachments != item.end() && attachments->is_array()) {
        for (const Json &attachment : *attachments)
            entry.attachments.append(LiveChatAttachment::fromJson(attachment));
    }
    entry.reaction = liveChatText(item, "reaction");
    return entry;
}

LiveChatEntry LiveChatEntry::fromSocket(const ChatMessage &message)
{
    LiveChatEntry entry;
    entry.id = message.id;
    entry.message = message.message;
    entry.senderId = message.senderId;
    entry.senderName = message.senderName;
    entry.senderRole = message.senderRole;
    entry.isOwn = false;
    entry.createdAt = LiveChatStamp::of(message.createdAt.toString(Qt::ISODateWithMs));
    return entry;
}

LiveChatEntry LiveChatEntry::own(std::optional<qint64> id, const QString &text, const QString &name,
                                 std::optional<QString> createdAt)
{
    LiveChatEntry entry;
    entry.id = id;
    entry.message = text;
    entry.senderName = name;
    entry.senderRole = QStringLiteral("mitglied");
    entry.isOwn = true;
    entry.createdAt = createdAt ? LiveChatStamp::of(*createdAt) : LiveChatStamp::localNow();
    return entry;
}

bool LiveChatEntry::isShown() const
{
    if (deletedAt)
        return false;
    return !(isRead && !message);
}

std::optional<QString> LiveChatEntry::senderLabel() const
{
    if (isOwn)
        return std::nullopt;
    if (senderRole.value_or(QStringLiteral("mitglied")) == QLatin1String("mitglied"))
        return std::nullopt;
    return senderName.value_or(QStringLiteral("Support"));
}

LiveChatEntry::Tick LiveChatEntry::tick() const
{
    if (isRead)
        return Tick::Read;
    const QString shown = statusOr();
    if (shown == QLatin1String("read"))
        return Tick::Read;
    if (shown == QLatin1String("delivered"))
        return Tick::Delivered;
    return Tick::Sent;
}

std::optional<double> LiveChatEntry::expiryProgress(const QDateTime &now) const
{
    if (status != QStringLiteral("read") || !expiresAt)
        return std::nullopt;
    const auto end = liveChatMoment(expiresAt);
    if (!end)
        return std::nullopt;
    const QDateTime start = liveChatMoment(readAt).value_or(end->addSecs(-5 * 60));
    const qint64 span = start.msecsTo(*end);
    if (span <= 0)
        return std::nullopt;
    const qint64 elapsed = start.msecsTo(liveChatNeutralNow(now));
    return std::clamp(double(elapsed) / double(span), 0.0, 1.0);
}

bool LiveChatEntry::expiresAfter(const QDateTime &now) const
{
    if (deletedAt)
        return false;
    const auto end = liveChatMoment(expiresAt);
    return end && *end > liveChatNeutralNow(now);
}

QString LiveChatEntry::timeText(const QDate &today) const
{
    if (!createdAt || !createdAt->time)
        return {};
    const QDateTime shown = createdAt->time->shown(IsoDateTime::Shown::AsWritten);
    const QString clock = shown.time().toString(QStringLiteral("HH:mm"));
    if (shown.date() == today)
        return clock;
    return QStringLiteral("%1.%2. %3").arg(shown.date().day()).arg(shown.date().month()).arg(clock);
}

void LiveChatEntry::markRead(const std::optional<QString> &expiry)
{
    status = QStringLiteral("read");
    isRead = true;
    if (!readAt)
        readAt = LiveChatStamp::localNow();
    if (expiry)
        expiresAt = LiveChatStamp::of(*expiry);
}

void LiveChatEntry::expire()
{
    message.reset();
    originalMessage.reset();
    attachments.clear();
    deletedAt = LiveChatStamp::localNow();
}
