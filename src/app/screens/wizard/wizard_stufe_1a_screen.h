#pragma once

#include "screens/wizard/wizard_stage_page.h"

class WizardTextField;

// Stage 1a of the membership application: first names, family name and birth name, as written
// in the identity document.
class WizardStufe1aScreen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe1aScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    WizardTextField *vornameField() const { return m_vorname; }
    WizardTextField *nachnameField() const { return m_nachname; }
    WizardTextField *geburtsnameField() const { return m_geburtsname; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool validateForm() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;
    void showEvent(QShowEvent *event) override;

private:
    WizardTextField *m_vorname = nullptr;
    WizardTextField *m_nachname = nullptr;
    WizardTextField *m_geburtsname = nullptr;
    bool m_focused = false;
};
