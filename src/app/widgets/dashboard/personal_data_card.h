#pragma once

#include "widgets/kit/retranslatable.h"
#include "widgets/kit/rounded_panel.h"

class QLabel;
class QPushButton;

// The membership section's way to the personal-data dialog: a person icon, the title and
// subtitle, and a full-width blue button ("Aktualisieren") that asks the page to open the
// dialog. It loads nothing itself.
class PersonalDataCard : public RoundedPanel, public Retranslatable
{
    Q_OBJECT
public:
    explicit PersonalDataCard(QWidget *parent = nullptr);

    QPushButton *editButton() const { return m_edit; }

    void retranslate() override;

Q_SIGNALS:
    // The button was pressed: the page opens the personal-data dialog.
    void editRequested();

private:
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QPushButton *m_edit = nullptr;
};
