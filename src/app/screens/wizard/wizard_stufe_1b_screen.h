#pragma once

#include "screens/wizard/wizard_age_check_outcome.h"
#include "screens/wizard/wizard_stage_page.h"
#include "services/wizard/wizard_check_age_result.h"

#include <QDate>

#include <functional>

class WizardDateField;
class WizardTextField;

// Stage 1b of the membership application: birth date and birth place, with the server's age
// and duplicate check. Its forward action is told the outcome of the check: a too-young
// verdict saves nothing (the check has already blocked the installation); otherwise the stage
// is saved first and the verdict and any duplicate case follow.
class WizardStufe1bScreen : public WizardStagePage
{
    Q_OBJECT
public:
    using AgeNext = std::function<void(WizardAgeCheckOutcome outcome)>;

    WizardStufe1bScreen(WizardData data, AgeNext onNext, Back onBack, QWidget *parent = nullptr);

    // The forward action the page was given.
    const AgeNext &onAgeChecked() const { return m_onAgeChecked; }

    QDate birthDate() const { return m_geburtsdatum; }
    void setBirthDate(QDate date);
    // Opens the calendar on the chosen date, else on today 25 years back.
    void pickDate();
    WizardDateField *dateField() const { return m_dateField; }
    WizardTextField *geburtsortField() const { return m_geburtsort; }

    // Where the picker opens and what it offers on `today`.
    static QDate initialPickerDate(QDate chosen, QDate today);
    static QDate earliestPickerDate(QDate today);

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool validateForm() override;
    std::optional<Notice> checkBeforeSave() override;
    WizardStageAnswers stageData() const override;
    QCoro::Task<bool> saveStage() override;
    void advance() override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    QCoro::Task<> runPick();
    void refreshDate();

    AgeNext m_onAgeChecked;
    WizardAgeCheckOutcome m_outcome;
    QDate m_geburtsdatum;
    WizardDateField *m_dateField = nullptr;
    WizardTextField *m_geburtsort = nullptr;
    bool m_picking = false;
};
