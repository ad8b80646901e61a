#pragma once

#include "widgets/kit/retranslatable.h"

#include <QWidget>

#include <optional>

class ProgressRing;
class QLabel;
class QLineEdit;
class QPushButton;
class RoundedPanel;

// The entry form of the member number: one letter (default "M", always upper case) and
// exactly five digits, the login button, and the page's current error above them. It checks
// and joins what was typed and asks the page to sign in; it tells the page how many digits
// are typed, which the login coach follows.
class LoginTab : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    // `memberNumber` is the page's number at the time the tab is made; a number of the form
    // one letter and one to five digits fills the two fields, anything else leaves "M" and no
    // digits. The tab does not follow later changes of the page's number.
    explicit LoginTab(const QString &memberNumber, QWidget *parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setErrorMessage(const std::optional<QString> &message);

    void retranslate() override;

    // Runs the login button's action: checks the fields and, when both hold, emits
    // loginRequested, else shows the hints and emits inputRejected. Does nothing while loading.
    void submit();
    // Puts the focus into the number (the digits, or the letter when it is empty), its text
    // selected.
    void focusNumber();

    QLineEdit *letterField() const { return m_letter; }
    QLineEdit *digitsField() const { return m_digits; }
    QPushButton *loginButton() const { return m_button; }
    // The texts shown under the fields after a failed check; empty when none.
    QString letterError() const;
    QString digitsError() const;
    // The message box's text; empty while hidden.
    QString shownErrorMessage() const;

Q_SIGNALS:
    // The joined member number: the letter in upper case, then the five digits.
    void loginRequested(const QString &memberNumber);
    // The number of characters in the digit field, 0 to 5, at every change.
    void digitCountChanged(int count);
    // A press found the input incomplete; the hints under the fields say why.
    void inputRejected();

private:
    class LetterValidator;
    class DigitsValidator;

    bool validate();
    void onLetterEdited(const QString &text);
    void onDigitsChanged(const QString &text);
    void updateFieldErrors();
    void clearResolvedErrors();
    void updateButton();

    bool m_loading = false;
    std::optional<QString> m_errorMessage;
    // Results of the last check; each shown until its field is fixed or the next check.
    bool m_letterInvalid = false;
    bool m_digitsInvalid = false;

    RoundedPanel *m_messageBox = nullptr;
    QLabel *m_messageText = nullptr;
    QLineEdit *m_letter = nullptr;
    QLineEdit *m_digits = nullptr;
    QLabel *m_digitsCaption = nullptr;
    QLabel *m_letterError = nullptr;
    QLabel *m_digitsErrorLabel = nullptr;
    QPushButton *m_button = nullptr;
    ProgressRing *m_spinner = nullptr;
};
