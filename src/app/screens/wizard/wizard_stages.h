#pragma once

#include "screens/wizard/wizard_age_check_outcome.h"
#include "screens/wizard/wizard_stage_page.h"
#include "services/wizard/wizard_data.h"
#include "services/wizard/wizard_step.h"

#include <QList>

#include <functional>

class Page;

// The form stages of the application and the page each is shown on, in one table for the
// wizard's driver and for the status page's corrections, so both build a stage alike.
class WizardStages
{
public:
    using AgeChecked = std::function<void(WizardAgeCheckOutcome)>;

    // What a stage page is made with: the answers so far, whether the applicant pays no fee
    // (stage 5's preview), and its actions (stage 1b reports its age check instead of `next`).
    struct PageArgs
    {
        WizardData data;
        bool beitragsfrei = false;
        WizardStagePage::Next next;
        WizardStagePage::Back back;
        AgeChecked ageChecked;
    };

    // The page of a form stage (1a to 5), or nullptr for the intro, the documents and done.
    static Page *makePage(WizardStep step, PageArgs args);
    // The personal stages a correction of the personal data walks, in their order.
    static const QList<WizardStep> &personalChain();
};
