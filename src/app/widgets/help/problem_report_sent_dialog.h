#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;
class QPushButton;

// The thank-you after a sent problem report: a green check mark with "Danke!", the line that
// the team will look at it, and "Verstanden", which closes it (as a click beside it does).
class ProblemReportSentDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit ProblemReportSentDialog(QWidget *parent = nullptr);

    void retranslate() override;

    QString titleText() const;
    QString bodyText() const;
    QPushButton *closeButton() const { return m_close; }

private:
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    QPushButton *m_close = nullptr;
};
