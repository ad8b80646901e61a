#pragma once

#include "screens/wizard/wizard_stage_page.h"

#include <QList>
#include <QString>

#include <optional>

class QComboBox;
class QLabel;
class WizardChoiceCard;
class WizardNoticeBox;

// Stage 4 of the membership application: how the monthly fee is paid and on which day of the
// month. The direct debit is shown but locked; a loaded direct debit counts as no choice.
class WizardStufe4Screen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe4Screen(WizardData data, Next onNext, Back onBack, QWidget *parent = nullptr);

    std::optional<QString> zahlungsmethode() const { return m_zahlungsmethode; }
    std::optional<int> zahlungstag() const { return m_zahlungstag; }

    // Parts, for tests and the gallery: the cards in the order of WizardPaymentMethod::codes().
    const QList<WizardChoiceCard *> &cards() const { return m_cards; }
    QComboBox *dayBox() const { return m_dayBox; }
    QWidget *reminderRow() const { return m_reminderRow; }
    QLabel *reminderLabel() const { return m_reminder; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    std::optional<Notice> checkBeforeSave() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    void choose(const QString &code);
    void chooseDay(int index);
    void refreshChoices();

    std::optional<QString> m_zahlungsmethode;
    std::optional<int> m_zahlungstag;
    QList<WizardChoiceCard *> m_cards;
    QLabel *m_dayLabel = nullptr;
    QComboBox *m_dayBox = nullptr;
    QWidget *m_reminderRow = nullptr;
    QLabel *m_reminder = nullptr;
    WizardNoticeBox *m_warning = nullptr;
};
