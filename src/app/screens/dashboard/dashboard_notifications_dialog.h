#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;
class QPushButton;
class QWidget;

// The dashboard's notifications: a fixed welcome entry and, until the fee is known to be paid,
// the fee-due entry. It loads nothing.
class DashboardNotificationsDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit DashboardNotificationsDialog(bool showFeeDue, QWidget *parent = nullptr);

    bool showsFeeDue() const { return m_showFeeDue; }
    QPushButton *closeButton() const { return m_close; }

    void retranslate() override;

private:
    QWidget *entry(const QString &icon, QLabel *&title, QLabel *&text, QLabel *&trailing);

    bool m_showFeeDue = true;
    QLabel *m_title = nullptr;
    QLabel *m_welcomeTitle = nullptr;
    QLabel *m_welcomeText = nullptr;
    QLabel *m_welcomeWhen = nullptr;
    QLabel *m_feeTitle = nullptr;
    QLabel *m_feeText = nullptr;
    QLabel *m_feeBadge = nullptr;
    QPushButton *m_close = nullptr;
};
