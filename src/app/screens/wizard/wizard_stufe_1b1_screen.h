#pragma once

#include "screens/wizard/wizard_stage_page.h"

#include <QList>
#include <QString>

class QLabel;
class WizardChoiceCard;
class WizardTextField;

// Stage 1b1 of the membership application, shown to applicants of 16 or 17: the name and
// mobile number of a parent or guardian, and how they are related.
class WizardStufe1b1Screen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe1b1Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    WizardTextField *vornameField() const { return m_vorname; }
    WizardTextField *nachnameField() const { return m_nachname; }
    WizardTextField *telefonField() const { return m_telefon; }
    // One tile per relation code, in the list's order.
    const QList<WizardChoiceCard *> &relationTiles() const { return m_tiles; }
    QString relation() const { return m_relation; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    bool validateForm() override;
    std::optional<Notice> checkBeforeSave() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    void choose(const QString &code);

    WizardTextField *m_vorname = nullptr;
    WizardTextField *m_nachname = nullptr;
    WizardTextField *m_telefon = nullptr;
    QLabel *m_relationHeading = nullptr;
    QList<WizardChoiceCard *> m_tiles;
    // As saved, even a code outside the list (no tile shows it, and it is saved again).
    QString m_relation;
};
