#pragma once

#include "widgets/kit/rounded_panel.h"

#include <QString>

class QLabel;

// One option of a stage form: a bordered box with a radio mark, the option's icon and label
// and, below, its description. The chosen box has a light blue background, a thicker blue
// border and a filled mark. A tap chooses it while the form is editable.
class VerificationChoiceBox : public RoundedPanel
{
    Q_OBJECT
public:
    VerificationChoiceBox(QString code, const QString &icon, QWidget *parent = nullptr);

    QString code() const { return m_code; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setEditable(bool editable);
    void setTitle(const QString &title);
    void setDescription(const QString &description);
    QString title() const;

Q_SIGNALS:
    void chosen(const QString &code);

private:
    void applyLook();

    QString m_code;
    QString m_iconName;
    bool m_selected = false;
    bool m_editable = true;
    QLabel *m_mark = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
};
