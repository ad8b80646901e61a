#pragma once

#include "screens/wizard/wizard_stage_page.h"

#include <QString>

class QLabel;
class RoundedPanel;
class WizardTextField;

// Stage 1f of the membership application: the mobile number, and the member e-mail address
// the association will give the applicant, derived from the reserved member number.
class WizardStufe1fScreen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe1fScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    // The member number without its first character, "@" and the member mail domain; empty
    // without a member number of two characters or more.
    static QString derivedEmail(const std::optional<QString> &mitgliedernummer);

    WizardTextField *telefonField() const { return m_telefon; }
    // What the e-mail box shows: the address or "—".
    QString shownEmail() const;

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool validateForm() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;
    void showEvent(QShowEvent *event) override;

private:
    QString currentEmail() const;
    void refreshEmail();

    WizardTextField *m_telefon = nullptr;
    RoundedPanel *m_emailCard = nullptr;
    QLabel *m_emailHeading = nullptr;
    QLabel *m_email = nullptr;
    QLabel *m_emailHelper = nullptr;
};
