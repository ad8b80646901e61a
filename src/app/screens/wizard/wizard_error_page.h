#pragma once

#include "widgets/kit/page.h"

#include <QString>

#include <optional>

class QLabel;
class QPushButton;

// The wizard's error page, on the wizard's background: for the failure code
// "too_many_withdrawals" a report icon and the request to call or visit the board; for any
// other code or none a cloud icon and the save-failed message. A retry button and a way back
// to the start page; a back request leaves the wizard as well.
class WizardErrorPage : public Page
{
    Q_OBJECT
public:
    explicit WizardErrorPage(std::optional<QString> code, QWidget *parent = nullptr);

    bool mayPop() override { return true; }
    void retranslate() override;

    QString message() const;
    QString iconName() const { return m_iconName; }
    QPushButton *retryButton() const { return m_retry; }
    QPushButton *homeButton() const { return m_home; }

Q_SIGNALS:
    void retryRequested();
    void leaveRequested();

private:
    std::optional<QString> m_code;
    QString m_iconName;
    QLabel *m_icon = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_home = nullptr;
};
