#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The annual fee and the payment day as the profile answer gives them to the dashboard.
struct BeitragStatus
{
    using Map = nlohmann::ordered_json;

    bool bezahlt = false;
    int jahr = 0;
    // Day of the month the member pays on; none when absent or not a number.
    std::optional<int> zahlungstag;
    // The payment method code ("ueberweisung", "sepa_lastschrift", …) when one is given.
    std::optional<QString> zahlungsmethode;

    // None unless "success" is true. "beitrag_bezahlt" false and "beitrag_jahr" the given year
    // when absent; "zahlungstag" is read from its text (the server sends it as "15" or 15).
    static std::optional<BeitragStatus> fromProfile(const Map &answer, int currentYear);
};
