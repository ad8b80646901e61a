#pragma once

#include "services/wizard/wizard_age_status.h"
#include "services/wizard/wizard_duplicate_action.h"
#include "services/wizard/wizard_stage_answers.h"

#include <QDate>

#include <optional>

// What stage 1b reports to the driver after its age check: the verdict, the duplicate case
// (none when the server knows no such person), the birth date it checked, and what it saved
// (nothing after a too-young verdict).
struct WizardAgeCheckOutcome
{
    WizardAgeStatus status = WizardAgeStatus::ok;
    std::optional<WizardDuplicateAction> duplicateAction;
    QDate birthDate;
    WizardStageAnswers saved;
};
