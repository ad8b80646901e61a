#pragma once

#include "screens/wizard/wizard_stage_page.h"

#include <QList>
#include <QString>

#include <optional>

class WizardChoiceCard;

// Stage 2 of the membership application: the kind of membership, one card each.
class WizardStufe2Screen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe2Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    std::optional<QString> mitgliedsart() const { return m_mitgliedsart; }
    // The cards in the order of WizardMembershipType::codes().
    const QList<WizardChoiceCard *> &cards() const { return m_cards; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    std::optional<Notice> checkBeforeSave() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    void choose(const QString &code);
    void refreshCards();

    // A loaded code outside the list stays as it is (no card marked) until a card is tapped.
    std::optional<QString> m_mitgliedsart;
    QList<WizardChoiceCard *> m_cards;
};
