#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 1a of the membership application: names. A stand-in until the stage is
// built.
class WizardStufe1aScreen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe1aScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
