#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a record view's load answers: the record the server sent, or its refusal with the
// "message" it gave (none when it gave none, and the view shows its own text).
template <typename Record> struct RecordAnswer
{
    std::optional<Record> record;
    std::optional<QString> message;

    bool refused() const { return !record.has_value(); }

    static RecordAnswer accepted(Record value) { return RecordAnswer{std::move(value), {}}; }
    static RecordAnswer refusal(std::optional<QString> text) { return RecordAnswer{{}, text}; }
};
