#pragma once

#include "services/wizard/wizard_age_status.h"
#include "services/wizard/wizard_duplicate_action.h"

#include <QDate>

#include <nlohmann/json.hpp>

#include <optional>

// What stage 1b reports to the driver after its age check: the verdict, the duplicate case
// (none when the server knows no such person), the birth date it checked, and what it saved
// (nothing after a too-young verdict).
struct WizardAgeCheckOutcome
{
    WizardAgeStatus status = WizardAgeStatus::ok;
    std::optional<WizardDuplicateAction> duplicateAction;
    QDate birthDate;
    nlohmann::ordered_json saved = nlohmann::ordered_json::object();
};
