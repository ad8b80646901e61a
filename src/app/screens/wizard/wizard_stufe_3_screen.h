#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 3 of the membership application: the financial situation and the benefits notices. A
// stand-in until the stage is built. The driver shows it for the server's step "3_upload" as well;
// it always saves under "3".
class WizardStufe3Screen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe3Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);
};
