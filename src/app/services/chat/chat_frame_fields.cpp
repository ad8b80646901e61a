#include "services/chat/chat_frame_fields.h"

#include <limits>
#include <stdexcept>
#include <string>

namespace ChatFrameFields {

namespace {

// The key's value, or null when the frame lacks it or holds JSON null there.
const Json *chatFieldValue(const Json &frame, const char *key)
{
    const auto found = frame.find(key);
    if (found == frame.end() || found->is_null())
        return nullptr;
    return &*found;
}

[[noreturn]] void chatFieldMistyped(const char *key, const char *expected)
{
    throw std::invalid_argument(std::string("\"") + key + "\" is not " + expected);
}

qint64 chatFieldInteger(const Json &value, const char *key, const char *expected)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            chatFieldMistyped(key, expected);
        return qint64(number);
    }
    if (!value.is_number_integer())
        chatFieldMistyped(key, expected);
    return value.get<qint64>();
}

} // namespace

qint64 integer(const Json &frame, const char *key, qint64 fallback)
{
    const Json *value = chatFieldValue(frame, key);
    return value ? chatFieldInteger(*value, key, "an integer") : fallback;
}

QString text(const Json &frame, const char *key, const QString &fallback)
{
    return optionalText(frame, key).value_or(fallback);
}

std::optional<QString> optionalText(const Json &frame, const char *key)
{
    const Json *value = chatFieldValue(frame, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        chatFieldMistyped(key, "a text");
    return QString::fromStdString(value->get_ref<const std::string &>());
}

void checkText(const Json &frame, const char *key)
{
    optionalText(frame, key);
}

bool flag(const Json &frame, const char *key, bool fallback)
{
    const Json *value = chatFieldValue(frame, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        chatFieldMistyped(key, "a boolean");
    return value->get<bool>();
}

QList<qint64> integerList(const Json &frame, const char *key)
{
    const Json *value = chatFieldValue(frame, key);
    if (!value)
        return {};
    if (!value->is_array())
        chatFieldMistyped(key, "a list of integers");
    QList<qint64> numbers;
    numbers.reserve(qsizetype(value->size()));
    for (const Json &element : *value)
        numbers.append(chatFieldInteger(element, key, "a list of integers"));
    return numbers;
}

std::optional<QString> anyAsText(const Json &frame, const char *key)
{
    const Json *value = chatFieldValue(frame, key);
    if (!value)
        return std::nullopt;
    return valueAsText(*value);
}

QString valueAsText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (value.is_null())
        return QString();
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace ChatFrameFields
