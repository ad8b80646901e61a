#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Strict reads of the ticket endpoints' answers. A key that is absent or null reads as
// absent; a key that is present must hold exactly the type its record expects (a text a JSON
// string, a whole number a JSON integer, 3.0 not included), else the read throws a
// NetworkError of the format kind and the whole answer is refused. Flags count only as the
// JSON boolean true.
class TicketJson
{
public:
    using Json = nlohmann::ordered_json;

    // The value under `key`, or nullptr when `object` lacks it or holds null.
    static const Json *present(const Json &object, const char *key);
    static std::optional<QString> text(const Json &object, const char *key);
    static QString textOr(const Json &object, const char *key, const QString &fallback = {});
    static std::optional<qint64> wholeNumber(const Json &object, const char *key);
    static qint64 wholeNumberOr(const Json &object, const char *key, qint64 fallback);
    static bool isTrue(const Json &object, const char *key);
    // A date-time text read as ISO 8601; absent or unreadable gives `fallback`. A text key of
    // another type is refused like any other.
    static std::optional<QDateTime> dateTime(const Json &object, const char *key);
    static QDateTime dateTimeOrNow(const Json &object, const char *key);
    // The list under a required key; throws when it is missing or no list.
    static const Json &requiredList(const Json &object, const char *key);
    // Throws unless `value` is an object.
    static void requireObject(const Json &value, const char *what);
};
