#include "utils/json_fields.h"

bool JsonFields::isTrue(const Json &object, const char *key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    if (it == object.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number_integer())
        return it->get<long long>() != 0;
    if (it->is_string()) {
        const std::string &value = it->get_ref<const std::string &>();
        return value == "true" || value == "1";
    }
    return false;
}

std::optional<QString> JsonFields::text(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it->is_number_integer())
        return QString::number(it->get<long long>());
    if (it->is_number())
        return QString::fromStdString(it->dump());
    return std::nullopt;
}

QString JsonFields::textOr(const Json &object, const char *key, const QString &fallback)
{
    return text(object, key).value_or(fallback);
}

std::optional<JsonFields::Json> JsonFields::object(const Json &object, const char *key)
{
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return std::nullopt;
    return *it;
}
