#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 1f of the membership application: mobile phone and e-mail. A stand-in until the stage is
// built.
class WizardStufe1fScreen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe1fScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
