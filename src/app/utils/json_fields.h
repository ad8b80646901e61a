#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Lenient reads of a decoded answer: the server writes flags as true or 1 and numbers as
// integers or numeric text, and a key may be missing or null.
class JsonFields
{
public:
    using Json = nlohmann::ordered_json;

    // true or a non-zero number (1), or the texts "true" and "1".
    static bool isTrue(const Json &object, const char *key);
    // The value as text: a string as it is, a number in its decimal form; nothing when the key
    // is missing, null, or holds an object, an array or a bool.
    static std::optional<QString> text(const Json &object, const char *key);
    static QString textOr(const Json &object, const char *key, const QString &fallback);
    // The object under the key, or nothing.
    static std::optional<Json> object(const Json &object, const char *key);
};
