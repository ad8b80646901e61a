#pragma once

#include "screens/wizard/wizard_stage_placeholder.h"

// Stage 5 of the membership application: the start of the membership, with the preview of a
// retroactive fee (none for a fee-exempt applicant). A stand-in until the stage is built.
class WizardStufe5Screen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    WizardStufe5Screen(WizardData data, bool beitragsfrei, Next onNext, Back onBack,
                       QWidget *parent = nullptr);

    bool isBeitragsfrei() const { return m_beitragsfrei; }

private:
    bool m_beitragsfrei;
};
