#pragma once

#include "screens/wizard/wizard_stage_page.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class WizardChoiceCard;
class WizardNoticeBox;

// Stage 5 of the membership application: from when the membership counts, with a preview of
// the retroactive fee a start before today implies (none for a fee-exempt applicant). The
// preview is worked out against Clock's today at every redraw.
class WizardStufe5Screen : public WizardStagePage
{
    Q_OBJECT
public:
    WizardStufe5Screen(WizardData data, bool beitragsfrei, Next onNext, Back onBack,
                       QWidget *parent = nullptr);

    bool isBeitragsfrei() const { return m_beitragsfrei; }
    std::optional<QString> beginnOption() const { return m_beginnOption; }
    std::optional<QDate> beginnDatum() const { return m_beginnDatum; }

    // Opens the date picker (the date field's tap); started, not awaited.
    void pickDate();

    // Parts, for tests and the gallery: the cards in the order of
    // WizardMembershipStart::codes().
    const QList<WizardChoiceCard *> &cards() const { return m_cards; }
    QPushButton *dateField() const { return m_dateField; }
    QLabel *dateLabel() const { return m_dateLabel; }
    WizardNoticeBox *feePreview() const { return m_feePreview; }

protected:
    QString stageTitle(const AppLocalizations &texts) const override;
    QString stagePrompt(const AppLocalizations &texts) const override;
    std::optional<Notice> checkBeforeSave() override;
    WizardStageAnswers stageData() const override;
    void retranslateStage(const AppLocalizations &texts) override;

private:
    void choose(const QString &code);
    void refreshBody();
    QCoro::Task<> runPickDate();

    bool m_beitragsfrei;
    std::optional<QString> m_beginnOption;
    std::optional<QDate> m_beginnDatum;
    QList<WizardChoiceCard *> m_cards;
    QPushButton *m_dateField = nullptr;
    QLabel *m_dateLabel = nullptr;
    QLabel *m_rangeLabel = nullptr;
    WizardNoticeBox *m_feePreview = nullptr;
    WizardNoticeBox *m_kuendigung = nullptr;
    bool m_pickerOpen = false;
};
