#include "screens/wizard/wizard_stages.h"

#include "screens/wizard/wizard_stufe_1a_screen.h"
#include "screens/wizard/wizard_stufe_1b1_screen.h"
#include "screens/wizard/wizard_stufe_1b_screen.h"
#include "screens/wizard/wizard_stufe_1c_screen.h"
#include "screens/wizard/wizard_stufe_1d_screen.h"
#include "screens/wizard/wizard_stufe_1e_screen.h"
#include "screens/wizard/wizard_stufe_1f_screen.h"
#include "screens/wizard/wizard_stufe_2_screen.h"
#include "screens/wizard/wizard_stufe_3_screen.h"
#include "screens/wizard/wizard_stufe_4_screen.h"
#include "screens/wizard/wizard_stufe_5_screen.h"

#include <utility>

namespace {

using StageMaker = Page *(*)(WizardStages::PageArgs &args);

template <typename Stage> Page *wizardStagesMake(WizardStages::PageArgs &args)
{
    return new Stage(std::move(args.data), std::move(args.next), std::move(args.back));
}

Page *wizardStagesMake1b(WizardStages::PageArgs &args)
{
    return new WizardStufe1bScreen(std::move(args.data), std::move(args.ageChecked),
                                   std::move(args.back));
}

Page *wizardStagesMake5(WizardStages::PageArgs &args)
{
    return new WizardStufe5Screen(std::move(args.data), args.beitragsfrei, std::move(args.next),
                                  std::move(args.back));
}

struct WizardStageRow
{
    WizardStep step;
    StageMaker make;
    // Walked again when the applicant corrects the personal data from the status page.
    bool personal = false;
};

// The form stages in the order the applicant meets them.
const WizardStageRow wizardStageRows[] = {
    {WizardStep::stufe1a, &wizardStagesMake<WizardStufe1aScreen>, true},
    {WizardStep::stufe1b, &wizardStagesMake1b, true},
    // The parent contact of applicants aged 16 or 17: not asked again in a correction.
    {WizardStep::stufe1b1, &wizardStagesMake<WizardStufe1b1Screen>},
    {WizardStep::stufe1c, &wizardStagesMake<WizardStufe1cScreen>, true},
    {WizardStep::stufe1d, &wizardStagesMake<WizardStufe1dScreen>, true},
    {WizardStep::stufe1e, &wizardStagesMake<WizardStufe1eScreen>, true},
    {WizardStep::stufe1f, &wizardStagesMake<WizardStufe1fScreen>, true},
    {WizardStep::stufe2, &wizardStagesMake<WizardStufe2Screen>},
    {WizardStep::stufe3, &wizardStagesMake<WizardStufe3Screen>},
    // The upload part of stage 3 is the same page.
    {WizardStep::stufe3Upload, &wizardStagesMake<WizardStufe3Screen>},
    {WizardStep::stufe4, &wizardStagesMake<WizardStufe4Screen>},
    {WizardStep::stufe5, &wizardStagesMake5},
};

} // namespace

Page *WizardStages::makePage(WizardStep step, PageArgs args)
{
    for (const WizardStageRow &row : wizardStageRows) {
        if (row.step == step)
            return row.make(args);
    }
    return nullptr;
}

const QList<WizardStep> &WizardStages::personalChain()
{
    static const QList<WizardStep> chain = [] {
        QList<WizardStep> steps;
        for (const WizardStageRow &row : wizardStageRows) {
            if (row.personal)
                steps << row.step;
        }
        return steps;
    }();
    return chain;
}
