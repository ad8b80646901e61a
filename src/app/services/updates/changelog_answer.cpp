#include "services/updates/changelog_answer.h"

ChangelogAnswer ChangelogAnswer::read(const nlohmann::ordered_json &answer)
{
    ChangelogAnswer read;
    const auto versionsAt = answer.is_object() ? answer.find("versions") : answer.end();
    if (versionsAt == answer.end() || versionsAt->is_null()) {
        const auto errorAt = answer.is_object() ? answer.find("error") : answer.end();
        if (errorAt != answer.end() && !errorAt->is_null() && !errorAt->is_string()) {
            read.unreadable = QStringLiteral("\"error\" is not a text");
            return read;
        }
        read.refusal = errorAt != answer.end() && errorAt->is_string()
                           ? QString::fromStdString(errorAt->get<std::string>())
                           : QString();
        return read;
    }
    if (!versionsAt->is_array()) {
        read.unreadable = QStringLiteral("\"versions\" is not a list");
        return read;
    }
    const auto updatedAt = answer.find("last_updated");
    if (updatedAt != answer.end() && !updatedAt->is_null()) {
        if (!updatedAt->is_string()) {
            read.unreadable = QStringLiteral("\"last_updated\" is not a text");
            return read;
        }
        read.lastUpdated = QString::fromStdString(updatedAt->get<std::string>());
    }
    for (const auto &entry : *versionsAt)
        read.versions.append(ChangelogVersion::read(entry));
    return read;
}

ServiceAnswer<ChangelogAnswer> ChangelogAnswer::answerOf(const nlohmann::ordered_json &answer)
{
    ChangelogAnswer read = ChangelogAnswer::read(answer);
    if (!read.unreadable.isEmpty())
        return ServiceFailure::format(read.unreadable);
    if (read.refusal)
        return ServiceFailure::refused(read.refusal->isEmpty() ? std::nullopt : read.refusal);
    return read;
}
