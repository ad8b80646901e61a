#include "utils/json_fields.h"

bool JsonFields::flag(const Map &map, const char *key)
{
    if (!map.is_object())
        return false;
    const auto it = map.find(key);
    if (it == map.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number_integer())
        return it->get<long long>() == 1;
    if (it->is_string()) {
        const std::string &value = it->get_ref<const std::string &>();
        return value == "true" || value == "1";
    }
    return false;
}

std::optional<QString> JsonFields::text(const Map &map, const char *key)
{
    if (!map.is_object())
        return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<long long>());
    if (it->is_number())
        return QString::fromStdString(it->dump());
    return std::nullopt;
}

QString JsonFields::textOr(const Map &map, const char *key, const QString &fallback)
{
    return text(map, key).value_or(fallback);
}

const JsonFields::Map *JsonFields::object(const Map &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_object())
        return nullptr;
    return &*it;
}
