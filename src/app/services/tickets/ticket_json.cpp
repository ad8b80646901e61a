#include "services/tickets/ticket_json.h"

#include "services/net/network_error.h"
#include "utils/clock.h"
#include "utils/iso_date_time.h"

#include <QTimeZone>

#include <limits>

namespace {

[[noreturn]] void ticketJsonRefuse(const char *key, const char *expected)
{
    throw NetworkError::format(QStringLiteral("\"%1\" is not %2")
                                   .arg(QString::fromUtf8(key), QString::fromUtf8(expected)));
}

} // namespace

const TicketJson::Json *TicketJson::present(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

std::optional<QString> TicketJson::text(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        ticketJsonRefuse(key, "a text");
    return QString::fromStdString(value->get_ref<const std::string &>());
}

QString TicketJson::textOr(const Json &object, const char *key, const QString &fallback)
{
    return text(object, key).value_or(fallback);
}

std::optional<qint64> TicketJson::wholeNumber(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto number = value->get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            ticketJsonRefuse(key, "a whole number in range");
        return qint64(number);
    }
    if (!value->is_number_integer())
        ticketJsonRefuse(key, "a whole number");
    return value->get<qint64>();
}

qint64 TicketJson::wholeNumberOr(const Json &object, const char *key, qint64 fallback)
{
    return wholeNumber(object, key).value_or(fallback);
}

bool TicketJson::isTrue(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::optional<QDateTime> TicketJson::dateTime(const Json &object, const char *key)
{
    const std::optional<QString> written = text(object, key);
    if (!written)
        return std::nullopt;
    const std::optional<IsoDateTime> stamp = IsoDateTime::read(*written);
    if (!stamp)
        return std::nullopt;
    // The written fields stay the value's own (a card shows the day as written); the zone
    // only places the moment for relative times. Without one the stamp is local time.
    if (!stamp->hasZone())
        return QDateTime(stamp->date(), stamp->time());
    if (stamp->offsetSeconds() == 0)
        return QDateTime(stamp->date(), stamp->time(), QTimeZone::utc());
    return QDateTime(stamp->date(), stamp->time(), QTimeZone(stamp->offsetSeconds()));
}

QDateTime TicketJson::dateTimeOrNow(const Json &object, const char *key)
{
    const std::optional<QDateTime> read = dateTime(object, key);
    return read ? *read : Clock::now();
}

const TicketJson::Json &TicketJson::requiredList(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value || !value->is_array())
        ticketJsonRefuse(key, "a list");
    return *value;
}

void TicketJson::requireObject(const Json &value, const char *what)
{
    if (!value.is_object())
        ticketJsonRefuse(what, "an object");
}
