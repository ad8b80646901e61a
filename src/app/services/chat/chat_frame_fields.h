#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Typed reads of one key of a chat socket frame. A key that is absent or JSON null gives the
// fallback; a key of another JSON type throws std::invalid_argument naming the key, and the
// frame is dropped as unreadable. "Any" keys take whatever comes and turn it into text.
namespace ChatFrameFields {

using Json = nlohmann::ordered_json;

// A JSON integer.
qint64 integer(const Json &frame, const char *key, qint64 fallback = 0);
// A JSON string.
QString text(const Json &frame, const char *key, const QString &fallback = {});
// A JSON string, or nothing when absent or null.
std::optional<QString> optionalText(const Json &frame, const char *key);
// Only checks that the key is a JSON string when present (keys the app does not use but that a
// well-formed frame carries as text).
void checkText(const Json &frame, const char *key);
// A JSON boolean.
bool flag(const Json &frame, const char *key, bool fallback = false);
// A JSON list of integers; empty when absent or null.
QList<qint64> integerList(const Json &frame, const char *key);
// Any JSON value as text (numbers as written, true/false, lists and objects as JSON), or
// nothing when absent or null.
std::optional<QString> anyAsText(const Json &frame, const char *key);
// A value of any JSON type as text; see anyAsText.
QString valueAsText(const Json &value);

} // namespace ChatFrameFields
