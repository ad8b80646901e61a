#include "services/net/api_result.h"

#include <cmath>
#include <limits>

const ApiResult::Map *ApiResult::member(const Map &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

const ApiResult::Map *ApiResult::payload(const Map &map, const char *key)
{
    if (const Map *top = member(map, key))
        return top;
    if (const Map *data = object(map, "data"))
        return member(*data, key);
    return nullptr;
}

bool ApiResult::isSuccess(const Map &map)
{
    return flag(map, "success");
}

bool ApiResult::flagValue(const Map &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer() || value.is_number_unsigned())
        return value.get<qint64>() == 1;
    if (value.is_number_float())
        return value.get<double>() == 1.0;
    if (value.is_string()) {
        const auto &text = value.get_ref<const std::string &>();
        return text == "1" || text == "true";
    }
    return false;
}

bool ApiResult::flag(const Map &map, const char *key)
{
    const Map *value = member(map, key);
    return value && flagValue(*value);
}

std::optional<qint64> ApiResult::truncated(double number)
{
    const double whole = std::trunc(number);
    // Written so that NaN fails too.
    if (!(std::fabs(whole) < 0x1p63))
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> ApiResult::integerValue(const Map &value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) != number || std::fabs(number) > 9.0e15)
            return std::nullopt;
        return truncated(number);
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

std::optional<qint64> ApiResult::integer(const Map &map, const char *key)
{
    const Map *value = member(map, key);
    return value ? integerValue(*value) : std::nullopt;
}

std::optional<QString> ApiResult::textValue(const Map &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_number_integer() || value.is_number_unsigned())
        return QString::fromStdString(value.dump());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return QString::number(number, 'g', 15);
    }
    return std::nullopt;
}

std::optional<QString> ApiResult::text(const Map &map, const char *key)
{
    const Map *value = member(map, key);
    return value ? textValue(*value) : std::nullopt;
}

QString ApiResult::textOr(const Map &map, const char *key, const QString &fallback)
{
    return text(map, key).value_or(fallback);
}

const ApiResult::Map *ApiResult::list(const Map &map, const char *key)
{
    const Map *value = member(map, key);
    return value && value->is_array() ? value : nullptr;
}

const ApiResult::Map *ApiResult::object(const Map &map, const char *key)
{
    const Map *value = member(map, key);
    return value && value->is_object() ? value : nullptr;
}

QString ApiResult::message(const Map &map)
{
    if (auto text = ApiResult::text(map, "message"))
        return *text;
    return ApiResult::text(map, "error").value_or(QString());
}
