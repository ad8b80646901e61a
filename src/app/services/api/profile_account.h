#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The account facts of the profile answer ("get_profile") that the profile dialog's account
// tab shows. The payload is the object under "data" when the answer has one, else the answer
// itself. Every value is optional: the tab shows "—" for what is missing.
struct ProfileAccount
{
    std::optional<QString> createdAt;
    std::optional<QString> lastLogin;
    std::optional<QString> deactivatedAt;
    std::optional<QString> deactivationReason;
    std::optional<QString> role;
    std::optional<QString> name;
    std::optional<QString> email;

    // Nothing when the answer does not say "success".
    static std::optional<ProfileAccount> fromAnswer(const nlohmann::ordered_json &answer);
};
