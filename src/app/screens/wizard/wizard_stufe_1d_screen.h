#pragma once

#include "screens/wizard/wizard_stage_page.h"
#include "services/wizard/wizard_citizenship_bucket.h"

#include <QString>

class QComboBox;
class QLabel;
class QStackedWidget;
class RoundedPanel;
class WizardTextField;

// Stage 1d of the membership application: nationality, residence status and mother tongue.
// The residence status is asked only of a third country's nationals; for German and EU, EEA
// and Swiss nationals the page sets it itself, and the notice shown and the value saved agree
// at all times (the value follows the nationality when the page opens, as it is typed, and at
// submit).
class WizardStufe1dScreen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe1dScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    WizardCitizenshipBucket bucket() const;
    // The residence status value; empty for none.
    QString aufenthaltsstatus() const { return m_aufenthaltsstatus; }

    WizardTextField *staatField() const { return m_staat; }
    WizardTextField *mutterspracheField() const { return m_muttersprache; }
    // The list of the eleven codes (shown for a third country).
    QComboBox *residenceList() const { return m_list; }
    // What stands in the residence place: the notice or the list.
    bool showsResidenceList() const;
    QString residenceNoticeText() const;
    QString residenceErrorText() const;

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool validateForm() override;
    std::optional<Notice> checkBeforeSave() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    void onCitizenshipChanged();
    // The status the bucket sets (German, EU/EEA), or a German/EU value taken back for a
    // third country.
    void deriveStatus();
    void refreshResidence();

    WizardTextField *m_staat = nullptr;
    WizardTextField *m_muttersprache = nullptr;
    QStackedWidget *m_residence = nullptr;
    RoundedPanel *m_notice = nullptr;
    QLabel *m_noticeIcon = nullptr;
    QLabel *m_noticeText = nullptr;
    QWidget *m_listBox = nullptr;
    QLabel *m_listLabel = nullptr;
    QComboBox *m_list = nullptr;
    QLabel *m_listHelper = nullptr;
    QLabel *m_listError = nullptr;
    QString m_aufenthaltsstatus;
    bool m_listErrorShown = false;
};
