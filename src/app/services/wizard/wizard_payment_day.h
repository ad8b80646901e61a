#pragma once

#include <nlohmann/json.hpp>

#include <optional>

// The day of the month the fee is due ("zahlungstag"): 1 to 31, saved as a whole number.
class WizardPaymentDay
{
public:
    static constexpr const char *key = "zahlungstag";
    static constexpr int first = 1;
    static constexpr int last = 31;

    // A saved day: a whole number, or text that reads as one ("7"), within 1 to 31. Anything
    // else (7.5, "sieben", 0) is no day.
    static std::optional<int> read(const nlohmann::ordered_json *value);
};
