#pragma once

#include "widgets/kit/rounded_panel.h"

class QLabel;
class QProgressBar;

// The progress of the verification: the heading, "count/total" done, and a bar; green once
// every stage that applies is done, else blue.
class VerificationProgressCard : public RoundedPanel
{
    Q_OBJECT
public:
    explicit VerificationProgressCard(QWidget *parent = nullptr);

    void setProgress(int count, int total);
    int count() const { return m_count; }
    int total() const { return m_total; }
    QString stepsText() const;
    QColor color() const;
    void retranslate();

private:
    int m_count = 0;
    int m_total = 5;
    QLabel *m_title = nullptr;
    QLabel *m_steps = nullptr;
    QProgressBar *m_bar = nullptr;
};
