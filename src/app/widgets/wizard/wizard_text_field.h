#pragma once

#include "services/wizard/wizard_text_error.h"
#include "widgets/kit/retranslatable.h"

#include <QString>
#include <QStringView>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// A text field of the wizard's stage forms on the blue gradient: its label above, a white
// input with an optional leading sign, then the help text (a few lines at most), the counter
// of typed characters against the maximum, and the red message of a refused text. The field
// refuses text beyond its maximum; a phone field drops every character a phone number cannot
// hold, typed or pasted, before it cuts a paste to the maximum.
//
// validate() runs the field's rule on the text and shows its message; the message stays until
// the next validate(), whatever is typed meanwhile, and follows a language switch.
class WizardTextField : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    using Rule = std::function<WizardTextError(QStringView text)>;

    explicit WizardTextField(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    // None when empty.
    void setHelper(const QString &helper);
    void setHelperLines(int lines);
    void setIconName(const QString &name);
    void setMaxLength(int length);
    int maxLength() const;
    void setCounterVisible(bool visible);
    void setPhoneCharactersOnly(bool phoneOnly);
    void setRule(Rule rule) { m_rule = std::move(rule); }

    QString text() const;
    // The text without leading and trailing white space, as it is saved.
    QString trimmedText() const;
    void setText(const QString &text);

    bool validate();
    WizardTextError error() const { return m_error; }
    QString errorText() const;

    QLineEdit *lineEdit() const { return m_edit; }

    void retranslate() override;

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    void refreshCounter();

    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_helper = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_errorLabel = nullptr;
    Rule m_rule;
    WizardTextError m_error = WizardTextError::none;
    QString m_iconName;
    // QLineEdit's own default maximum.
    static constexpr int unlimitedLength = 32767;
    int m_maxLength = unlimitedLength;
    bool m_phoneOnly = false;
    bool m_counterVisible = true;
    int m_helperLines = 3;
};
