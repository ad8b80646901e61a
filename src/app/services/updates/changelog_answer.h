#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The changelog endpoint's answer, read once: the releases (newest first, each read by its
// card), the date of the last change, or why there is no list. A plain function over the
// decoded JSON, so the reading can be tested (and fuzzed) without a network.
struct ChangelogAnswer
{
    nlohmann::ordered_json versions = nlohmann::ordered_json::array();
    std::optional<QString> lastUpdated;
    // Set when the answer holds no list: the server's "error" text, or an empty text when it
    // names none (the caller shows its own).
    std::optional<QString> refusal;
    // What could not be read ("\"versions\" is not a list", ...); empty when all was read.
    QString unreadable;

    static ChangelogAnswer read(const nlohmann::ordered_json &answer);
};
