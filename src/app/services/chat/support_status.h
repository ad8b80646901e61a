#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// Who of the support staff is there, as the live chat's header shows it: the support status
// answer read once.
struct SupportStatus
{
    using Json = nlohmann::ordered_json;

    // "any_online" is exactly true.
    bool anyOnline = false;
    // The name to show: the first online admin's when someone is online, else the most recent
    // admin's; "Support" for an entry without a text "name"; nothing when the answer names no
    // one (the header keeps what it had).
    std::optional<QString> adminName;
    // How long the most recent admin has been away; only when no one is online.
    std::optional<qint64> secondsSinceActive;

    // Nothing unless the answer says "success".
    static std::optional<SupportStatus> read(const Json &answer);
};
