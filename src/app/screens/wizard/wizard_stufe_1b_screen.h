#pragma once

#include "screens/wizard/wizard_age_check_outcome.h"
#include "screens/wizard/wizard_stage_placeholder.h"
#include "services/wizard/wizard_check_age_result.h"

#include <functional>

// Stage 1b of the membership application: birth date and place, with the server's age and
// duplicate check. A stand-in until the stage is built: it checks the saved birth date again.
// Its forward action is told the outcome of the check: a too-young verdict saves nothing.
class WizardStufe1bScreen : public WizardStagePlaceholder
{
    Q_OBJECT
public:
    using AgeNext = std::function<void(WizardAgeCheckOutcome outcome)>;

    WizardStufe1bScreen(WizardData data, AgeNext onNext, Back onBack, QWidget *parent = nullptr);

    // The forward action the page was given.
    const AgeNext &onAgeChecked() const { return m_onAgeChecked; }

protected:
    std::optional<Notice> checkBeforeSave() override;
    QCoro::Task<bool> saveStage() override;
    void advance() override;

private:
    AgeNext m_onAgeChecked;
    WizardAgeCheckOutcome m_outcome;
};
