#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 1d of the membership application: nationality, residence status and mother tongue. A
// stand-in until the stage is built.
class WizardStufe1dScreen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe1dScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
