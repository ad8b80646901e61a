#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The reading rules the member's record answers share (documents, warnings, profile). Unlike
// ApiResult::isSuccess, these answers count as accepted only with the JSON value true: 1 and
// "true" are refusals. A key that holds the wrong kind of value (a list that is no list, an
// entry that is no object) throws std::runtime_error: the answer is not what the views
// understand, and they show it as a failed load.
class RecordsJson
{
public:
    using Json = nlohmann::ordered_json;

    // "success" is the JSON value true.
    static bool accepted(const Json &answer);
    // The refusal's "message" as text; nothing when it is absent, null or empty.
    static std::optional<QString> refusalMessage(const Json &answer);
    // The answer's "data" object, or the answer itself when "data" is no object (absent, or
    // the file itself in a download answer).
    static const Json &record(const Json &answer);
    // The objects of the list under `key`; empty when absent or null.
    static std::vector<const Json *> objects(const Json &record, const char *key);
    // The object under `key`; an empty object when absent or null.
    static const Json &object(const Json &record, const char *key);
    // A count: an integer or a text holding one; 0 when absent or anything else.
    static qint64 count(const Json &record, const char *key);
    // A value of any kind as text: a text as it is, a number as its digits, true or false;
    // nothing when absent or null.
    static std::optional<QString> anyText(const Json &record, const char *key);
};
