#pragma once

#include "services/wizard/wizard_review_summary.h"
#include "widgets/kit/retranslatable.h"

#include <QAbstractButton>

class Pill;
class QLabel;
class QProgressBar;
class QPropertyAnimation;

// The card of the application status page that follows the board's review: a state icon,
// "ANTRAGSSTATUS" over the status line, a pill with the validated stages of eight, a chevron,
// a progress bar and the line of validated stages. In review its hourglass pulses. A tap
// anywhere reports clicked(); the page opens the review sheet.
class WizardStatusCard : public QAbstractButton, public Retranslatable
{
    Q_OBJECT
public:
    explicit WizardStatusCard(QWidget *parent = nullptr);

    void setSummary(const WizardReviewSummary &summary);
    const WizardReviewSummary &summary() const { return m_summary; }

    QString statusLine() const;
    QString pillText() const;
    bool pillTicks() const { return m_summary.complete(); }
    QString stepsLine() const;
    // The bar's fill, 0 to 1000.
    int barValue() const;
    bool isPulsing() const;

    void retranslate() override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    WizardReviewSummary m_summary;
    QLabel *m_icon = nullptr;
    QLabel *m_caption = nullptr;
    QLabel *m_status = nullptr;
    Pill *m_pill = nullptr;
    QLabel *m_chevron = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_steps = nullptr;
    QPropertyAnimation *m_pulse = nullptr;
};
