#pragma once

#include "screens/wizard/wizard_stage_page.h"

#include <QList>
#include <QString>

class QLabel;
class WizardChoiceCard;

// Stage 1c of the membership application: gender and marital status, one choice each.
class WizardStufe1cScreen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe1cScreen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    const QList<WizardChoiceCard *> &geschlechtTiles() const { return m_geschlechtTiles; }
    const QList<WizardChoiceCard *> &familienstandTiles() const { return m_familienstandTiles; }
    QString geschlecht() const { return m_geschlecht; }
    QString familienstand() const { return m_familienstand; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    std::optional<Notice> checkBeforeSave() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    QLabel *m_geschlechtTitle = nullptr;
    QLabel *m_familienstandTitle = nullptr;
    QList<WizardChoiceCard *> m_geschlechtTiles;
    QList<WizardChoiceCard *> m_familienstandTiles;
    // As saved, even a code outside the lists (no tile shows it, and it is saved again).
    QString m_geschlecht;
    QString m_familienstand;
};
