#include "services/wizard/wizard_acceptance.h"

#include <string>

bool WizardAcceptance::read(const nlohmann::ordered_json *value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() == 1.0;
    return value->is_string() && value->get<std::string>() == "1";
}
