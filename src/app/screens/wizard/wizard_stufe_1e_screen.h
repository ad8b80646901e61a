#pragma once

#include "screens/wizard/wizard_stage_page.h"

class WizardTextField;
class QLabel;

// Stage 1e of the membership application: the postal address, for the association's official
// papers. The country starts as "Deutschland" unless one was saved (an empty one too).
class WizardStufe1eScreen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe1eScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    WizardTextField *strasseField() const { return m_strasse; }
    WizardTextField *hausnummerField() const { return m_hausnummer; }
    WizardTextField *plzField() const { return m_plz; }
    WizardTextField *ortField() const { return m_ort; }
    WizardTextField *landField() const { return m_land; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool validateForm() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    WizardTextField *m_strasse = nullptr;
    WizardTextField *m_hausnummer = nullptr;
    WizardTextField *m_plz = nullptr;
    WizardTextField *m_ort = nullptr;
    WizardTextField *m_land = nullptr;
    QLabel *m_strasseHelper = nullptr;
};
