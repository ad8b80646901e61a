#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;
class QPushButton;

// Asks before an application is withdrawn: "Antrag zurückziehen?", what withdrawing means,
// "Nein, ich warte" and, in dark red, "Ja, zurückziehen". Only the second accepts; any other
// way of closing it counts as no.
class WizardWithdrawDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit WizardWithdrawDialog(QWidget *parent = nullptr);

    QPushButton *keepButton() const { return m_keep; }
    QPushButton *confirmButton() const { return m_confirm; }
    QString bodyText() const;

    void retranslate() override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_body = nullptr;
    QPushButton *m_keep = nullptr;
    QPushButton *m_confirm = nullptr;
};
