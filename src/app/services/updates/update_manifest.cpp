#include "services/updates/update_manifest.h"

std::optional<UpdateManifest> UpdateManifest::read(const nlohmann::ordered_json &manifest)
{
    if (!manifest.is_object())
        return std::nullopt;
    const auto field = [&manifest](const char *key) -> const nlohmann::ordered_json * {
        const auto it = manifest.find(key);
        return it == manifest.end() ? nullptr : &*it;
    };
    const auto *version = field("version");
    const auto *build = field("build_number");
    const auto *url = field("download_url");
    if (!version || !version->is_string() || !build || !build->is_number_integer() || !url
        || !url->is_string())
        return std::nullopt;
    const auto optionalOf = [&field](const char *key,
                                     bool (nlohmann::ordered_json::*is)() const noexcept) {
        const auto *value = field(key);
        return !value || value->is_null() || (value->*is)();
    };
    if (!optionalOf("changelog", &nlohmann::ordered_json::is_string)
        || !optionalOf("min_version", &nlohmann::ordered_json::is_string)
        || !optionalOf("force_update", &nlohmann::ordered_json::is_boolean)
        || !optionalOf("sha256", &nlohmann::ordered_json::is_string))
        return std::nullopt;

    UpdateManifest read;
    UpdateInfo &info = read.info;
    info.version = QString::fromStdString(version->get<std::string>());
    info.downloadUrl = QString::fromStdString(url->get<std::string>());
    if (const auto *changelog = field("changelog"); changelog && changelog->is_string())
        info.changelog = QString::fromStdString(changelog->get<std::string>());
    if (const auto *force = field("force_update"); force && force->is_boolean())
        info.forceUpdate = force->get<bool>();
    if (const auto *sha = field("sha256"); sha && sha->is_string())
        info.sha256 = QString::fromStdString(sha->get<std::string>());
    read.buildNumber = build->get<qint64>();
    return read;
}
