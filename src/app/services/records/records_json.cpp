#include "services/records/records_json.h"

#include "services/net/api_result.h"

#include <stdexcept>

namespace {

const RecordsJson::Json &recordsEmptyObject()
{
    static const RecordsJson::Json empty = RecordsJson::Json::object();
    return empty;
}

} // namespace

bool RecordsJson::accepted(const Json &answer)
{
    if (!answer.is_object())
        return false;
    const auto it = answer.find("success");
    return it != answer.end() && it->is_boolean() && it->get<bool>();
}

std::optional<QString> RecordsJson::refusalMessage(const Json &answer)
{
    const std::optional<QString> text = ApiResult::text(answer, "message");
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

const RecordsJson::Json &RecordsJson::record(const Json &answer)
{
    const Json *data = ApiResult::object(answer, "data");
    return data ? *data : answer;
}

std::vector<const RecordsJson::Json *> RecordsJson::objects(const Json &record, const char *key)
{
    std::vector<const Json *> entries;
    const Json *list = ApiResult::member(record, key);
    if (!list)
        return entries;
    if (!list->is_array())
        throw std::runtime_error(std::string("FormatException: \"") + key + "\" is not a list");
    for (const Json &entry : *list) {
        if (!entry.is_object()) {
            throw std::runtime_error(std::string("FormatException: an entry of \"") + key
                                     + "\" is not an object");
        }
        entries.push_back(&entry);
    }
    return entries;
}

const RecordsJson::Json &RecordsJson::object(const Json &record, const char *key)
{
    const Json *value = ApiResult::member(record, key);
    if (!value)
        return recordsEmptyObject();
    if (!value->is_object())
        throw std::runtime_error(std::string("FormatException: \"") + key + "\" is not an object");
    return *value;
}

qint64 RecordsJson::count(const Json &record, const char *key)
{
    const Json *value = ApiResult::member(record, key);
    if (!value)
        return 0;
    if (value->is_number_integer() || value->is_number_unsigned() || value->is_string())
        return ApiResult::integerValue(*value).value_or(0);
    return 0;
}

std::optional<QString> RecordsJson::anyText(const Json &record, const char *key)
{
    const Json *value = ApiResult::member(record, key);
    if (!value)
        return std::nullopt;
    if (value->is_boolean())
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (const std::optional<QString> text = ApiResult::textValue(*value))
        return text;
    return QString::fromStdString(value->dump());
}
