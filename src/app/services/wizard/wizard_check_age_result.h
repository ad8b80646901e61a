#pragma once

#include "services/wizard/wizard_age_status.h"
#include "services/wizard/wizard_duplicate_action.h"

#include <optional>

// The answer of the age check: the verdict, and what to tell an applicant the server already
// knows by name and birth date (nothing when it knows none).
struct WizardCheckAgeResult
{
    WizardAgeStatus status = WizardAgeStatus::ok;
    std::optional<WizardDuplicateAction> duplicateAction;
};
