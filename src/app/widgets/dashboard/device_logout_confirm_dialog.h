#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;
class QPushButton;

// Asks before a login session is ended: "Gerät abmelden?" with Cancel and a red Logout.
// accepted() means go ahead; anything else (Cancel, a click beside it) ends nothing.
class DeviceLogoutConfirmDialog : public AppDialog
{
    Q_OBJECT
public:
    explicit DeviceLogoutConfirmDialog(QWidget *parent = nullptr);

    QPushButton *confirmButton() const { return m_logout; }
    QString messageText() const;

    void retranslate() override;
    QSize sizeHint() const override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_logout = nullptr;
};
