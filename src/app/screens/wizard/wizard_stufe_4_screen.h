#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 4 of the membership application: the payment. A stand-in until the stage is
// built.
class WizardStufe4Screen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe4Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
