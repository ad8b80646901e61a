#include "services/updates/changelog_version.h"

namespace {

QString changelogEntryText(const nlohmann::ordered_json &value)
{
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

std::optional<ChangelogVersion> ChangelogVersion::read(const nlohmann::ordered_json &entry)
{
    if (!entry.is_object())
        return std::nullopt;
    for (const char *key : {"version", "release_date", "title"}) {
        if (!entry.contains(key) || !entry[key].is_string())
            return std::nullopt;
    }
    if (!entry.contains("build_number") || !entry["build_number"].is_number_integer())
        return std::nullopt;
    if (!entry.contains("changes") || !entry["changes"].is_array())
        return std::nullopt;
    ChangelogVersion version;
    for (const auto &category : entry["changes"]) {
        if (!category.is_object() || !category.contains("category")
            || !category["category"].is_string() || !category.contains("items")
            || !category["items"].is_array())
            return std::nullopt;
        Category read{changelogEntryText(category["category"]), {}};
        for (const auto &item : category["items"]) {
            if (!item.is_string())
                return std::nullopt;
            read.items.append(changelogEntryText(item));
        }
        version.changes.append(std::move(read));
    }
    version.version = changelogEntryText(entry["version"]);
    version.releaseDate = changelogEntryText(entry["release_date"]);
    version.title = changelogEntryText(entry["title"]);
    version.buildNumber = entry["build_number"].get<qint64>();
    return version;
}
