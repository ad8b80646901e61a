#pragma once

#include "services/net/service_answer.h"
#include "services/updates/changelog_version.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The changelog endpoint's answer, read once: the releases (newest first; nothing for an entry
// no card can show), the date of the last change, or why there is no list. A plain function over
// the decoded JSON, so the reading can be tested (and fuzzed) without a network.
struct ChangelogAnswer
{
    QList<std::optional<ChangelogVersion>> versions;
    std::optional<QString> lastUpdated;
    // Set when the answer holds no list: the server's "error" text, or an empty text when it
    // names none (the caller shows its own).
    std::optional<QString> refusal;
    // What could not be read ("\"versions\" is not a list", ...); empty when all was read.
    QString unreadable;

    static ChangelogAnswer read(const nlohmann::ordered_json &answer);
    // The same as a service answers it: the list, a refusal (with the server's "error" when it
    // named one) or, for what could not be read, a failure of the kind Format with that text.
    static ServiceAnswer<ChangelogAnswer> answerOf(const nlohmann::ordered_json &answer);
};
