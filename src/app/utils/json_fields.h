#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Lenient reads of a decoded answer: the server writes flags as true or 1 and numbers as
// integers or numeric text, and a key may be missing or null.
class JsonFields
{
public:
    using Map = nlohmann::ordered_json;

    // true or 1, or the texts "true" and "1"; anything else (absent included) is false.
    static bool flag(const Map &map, const char *key);
    // A text; a number is written in decimal. Absent, null, lists, objects and bools give
    // nothing.
    static std::optional<QString> text(const Map &map, const char *key);
    static QString textOr(const Map &map, const char *key, const QString &fallback = {});
    // The object under the key, or nullptr when there is none.
    static const Map *object(const Map &map, const char *key);
};
