#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 1c of the membership application: gender and marital status. A stand-in until the stage is
// built.
class WizardStufe1cScreen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe1cScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
