#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 1e of the membership application: the postal address. A stand-in until the stage is
// built.
class WizardStufe1eScreen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe1eScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
