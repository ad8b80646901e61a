#pragma once

#include "services/updates/update_info.h"

#include <nlohmann/json.hpp>

#include <optional>

// The release manifest, read once: the update it offers and its build number. A plain function
// over the decoded JSON, so the reading can be tested (and fuzzed) without a network.
struct UpdateManifest
{
    UpdateInfo info;
    qint64 buildNumber = 0;

    // "version", "build_number" (an integer) and "download_url" are required; "changelog",
    // "min_version", "sha256" (texts) and "force_update" (a flag) may be absent or null. Any
    // other type gives nothing.
    static std::optional<UpdateManifest> read(const nlohmann::ordered_json &manifest);
};
