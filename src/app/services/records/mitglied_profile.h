#pragma once

#include "services/net/service_answer.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The facts of the membership from the profile answer, each as text (a number as its
// digits) or none when absent.
struct MitgliedProfile
{
    std::optional<QString> status;
    std::optional<QString> mitgliedernummer;
    std::optional<QString> role;
    std::optional<QString> mitgliedsart;
    std::optional<QString> zahlungsmethode;
    std::optional<QString> createdAt;
    std::optional<QString> lastLogin;
    std::optional<QString> mitgliedschaftDatum;

    // The whole answer is the profile (its fields at the top level, not under "data").
    static ServiceAnswer<MitgliedProfile> read(const nlohmann::ordered_json &answer);
};
