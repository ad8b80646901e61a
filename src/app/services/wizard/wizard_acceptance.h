#pragma once

#include <nlohmann/json.hpp>

// A document stage's saved acceptance as the application's answers hold it.
class WizardAcceptance
{
public:
    // Accepted: the number 1, true or the text "1"; anything else, or nothing, is not.
    static bool read(const nlohmann::ordered_json *value);
};
