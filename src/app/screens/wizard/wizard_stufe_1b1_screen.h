#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 1b1 of the membership application: the parent's contact. A stand-in until the stage is
// built.
class WizardStufe1b1Screen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe1b1Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
