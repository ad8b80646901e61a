#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Lenient reads of a result map (the decoded JSON object the REST client hands back). The
// server is not consistent about types: a count may come as 3 or "3", a flag as true or 1. Every
// screen reads answers through these, so that tolerance lives in one place.
class ApiResult
{
public:
    using Map = nlohmann::ordered_json;

    // "success" is true (or 1).
    static bool isSuccess(const Map &map);
    // The value under `key`, or nullptr when the map is no object, the key is absent or null.
    static const Map *member(const Map &map, const char *key);
    // The value under `key` at the top level, else under "data" (answers differ in where they
    // put their payload).
    static const Map *payload(const Map &map, const char *key);

    // true, 1 or the texts "1" and "true"; anything else (absent included) is false.
    static bool flag(const Map &map, const char *key);
    // An integer, a whole number written as a float, or a text holding a whole number.
    static std::optional<qint64> integer(const Map &map, const char *key);
    // A text; a number is written in decimal. Absent, null, lists and objects give nothing.
    static std::optional<QString> text(const Map &map, const char *key);
    static QString textOr(const Map &map, const char *key, const QString &fallback = {});
    // The list under `key`, or nullptr when there is none.
    static const Map *list(const Map &map, const char *key);
    // The object under `key`, or nullptr when there is none.
    static const Map *object(const Map &map, const char *key);
    // The failure text: "message", else "error", else the empty text.
    static QString message(const Map &map);

    // A float cut towards zero to a whole number; nothing when it is not finite or lies past
    // 64 bits, where converting it would be undefined. Every reader that takes a float for a
    // whole number goes through this.
    static std::optional<qint64> truncated(double number);

    // The same reads for a single value.
    static bool flagValue(const Map &value);
    static std::optional<qint64> integerValue(const Map &value);
    static std::optional<QString> textValue(const Map &value);
};
