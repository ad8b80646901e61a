#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;
class QPushButton;

// Asks once, after an intercepted connection, for permission to read the Wi-Fi name so later
// security events can name the network. Finishes with 1 (allow) or 0 (not now).
class SsidPermissionDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit SsidPermissionDialog(QWidget *parent = nullptr);

    void retranslate() override;

    QPushButton *allowButton() const { return m_allow; }
    QPushButton *denyButton() const { return m_deny; }

private:
    QLabel *m_title;
    QLabel *m_body;
    QPushButton *m_deny = nullptr;
    QPushButton *m_allow = nullptr;
};
