#include "services/session/ticket_notification_answer.h"

#include <optional>

namespace {

// The text under `key`, the fallback when absent; nothing when it is there but no text.
std::optional<QString> ticketNoticeText(const ApiResult::Map &element, const char *key,
                                        const QString &fallback)
{
    const ApiResult::Map *value = ApiResult::member(element, key);
    if (!value)
        return fallback;
    if (!value->is_string())
        return std::nullopt;
    return QString::fromStdString(value->get<std::string>());
}

} // namespace

int TicketNotificationAnswer::noticeIdFor(const ApiResult::Map *ticketId)
{
    const std::optional<qint64> id = ticketId ? ApiResult::integerValue(*ticketId) : std::nullopt;
    if (!id || *id <= 0)
        return 1000;
    return 1000 + int(*id % 1000);
}

TicketNotificationAnswer TicketNotificationAnswer::read(const ApiResult::Map &json)
{
    TicketNotificationAnswer answer;
    if (!json.is_object() || !ApiResult::isSuccess(json))
        return answer;
    qint64 count = 0;
    if (const ApiResult::Map *value = ApiResult::member(json, "count")) {
        const std::optional<qint64> read = ApiResult::integerValue(*value);
        if (!read) {
            answer.unreadable = QStringLiteral("\"count\" is not a number");
            return answer;
        }
        count = *read;
    }
    if (count <= 0)
        return answer;
    const ApiResult::Map *notifications = ApiResult::member(json, "notifications");
    if (notifications && !notifications->is_array()) {
        answer.unreadable = QStringLiteral("\"notifications\" is not a list");
        return answer;
    }
    answer.count = count;
    if (!notifications)
        return answer;
    for (const ApiResult::Map &element : *notifications) {
        if (!element.is_object()) {
            answer.unreadable = QStringLiteral("a notification is not an object");
            break;
        }
        const std::optional<QString> title =
            ticketNoticeText(element, "title", QStringLiteral("Neue Benachrichtigung"));
        const std::optional<QString> body = ticketNoticeText(element, "message", QString());
        if (!title || !body) {
            answer.unreadable =
                QStringLiteral("\"%1\" is not a text").arg(title ? "message" : "title");
            break;
        }
        answer.notices.append(
            {noticeIdFor(ApiResult::member(element, "ticket_id")), *title, *body});
    }
    return answer;
}
