#pragma once

#include "services/wizard/wizard_step.h"

// The answer of start: where the server says the application stands.
struct WizardStartResult
{
    WizardStep step = WizardStep::intro;
};
