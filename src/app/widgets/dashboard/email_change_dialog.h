#pragma once

#include "widgets/kit/app_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// Asks for the new e-mail address and the current password. "Save" hands both over by
// submitted() and closes; "Cancel" or a click beside it closes without. The password stays in
// its field (bullets unless the eye button shows it) and is cleared when the dialog is closed;
// it is never logged or stored.
class EmailChangeDialog : public AppDialog
{
    Q_OBJECT
public:
    // The field starts with the current address; the password field starts empty and hidden.
    explicit EmailChangeDialog(const QString &currentEmail, QWidget *parent = nullptr);
    ~EmailChangeDialog() override;

    QLineEdit *emailField() const { return m_email; }
    QLineEdit *passwordField() const { return m_password; }
    QToolButton *eyeButton() const { return m_eye; }
    QPushButton *saveButton() const { return m_save; }
    bool passwordHidden() const;

    void retranslate() override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // Save was pressed: the address as typed (not trimmed) and the password as typed.
    void submitted(const QString &newEmail, const QString &password);

protected:
    void done(int result) override;

private:
    void setPasswordHidden(bool hidden);

    QLabel *m_title = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLineEdit *m_email = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_eye = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
