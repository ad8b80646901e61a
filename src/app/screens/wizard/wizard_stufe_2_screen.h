#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 2 of the membership application: the membership type. A stand-in until the stage is
// built.
class WizardStufe2Screen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe2Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
